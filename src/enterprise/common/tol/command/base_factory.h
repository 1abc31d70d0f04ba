#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/text.h"
#include "enterprise/common/tol/command/command_factory.h"
#include "enterprise/common/tol/command/public_command.h"
#include "ext/include/runtime/component_manager.h"

namespace Tol {

struct FactoryDescriptor {
  Common::Guid Id;
  std::string QueueName;
  std::int32_t Number = 0;
  Common::String Category;
};

// A factory that answers from its descriptor. By default it has no default argument, and leaves the
// command to MakeCommand.
class BaseCommandFactory : public CommandFactory {
 public:
  explicit BaseCommandFactory(FactoryDescriptor descriptor);

  // Not owned. The factory's add-on sets it before handing the factory out.
  void SetComponentManager(Runtime::ComponentManager* components) { components_ = components; }

  Common::Error CreateCommand(const Por::View::Unit& argument,
                              std::unique_ptr<CommandLogic>& holder) override;
  Common::Guid GetCommandId() const override;
  std::string GetQueueName() const override;
  std::int32_t GetNumber() const override;
  bool IsBusiness() const override;
  std::shared_ptr<Por::Construction::Unit> BuildDefaultArgument() const override;
  std::unique_ptr<PublicCommand> NewCommand() override;

 protected:
  // The agent's.
  Por::Construction::UnitFactory* GetUnitFactory() const;

 private:
  std::unique_ptr<CommandLogic> BuildCommand(const Por::View::Unit& argument);

  const FactoryDescriptor descriptor_;
  Runtime::ComponentManager* components_ = nullptr;
};

namespace Factories {

// The factory of a TypifiedCommand, whose parameters type supplies the default argument.
template <class Logic>
class Basic : public BaseCommandFactory {
 public:
  using BaseCommandFactory::BaseCommandFactory;

  std::shared_ptr<Por::Construction::Unit> BuildDefaultArgument() const override {
    return Logic::Parameters::CreateDefault(*GetUnitFactory(), nullptr).CloneUnit();
  }

  std::unique_ptr<CommandLogic> MakeCommand(const Por::View::Unit&) override { return nullptr; }
  std::unique_ptr<PublicCommand> NewCommand() override { return std::make_unique<Logic>(); }
};

}  // namespace Factories
}  // namespace Tol
