/*
 * Carries a stage from the agent's command to the add-on that does its work. The parameters are
 * cloned into one unit, a handler passes it to the loaded Command add-ons whose name matches, and
 * the last result is copied for the caller. No match and a null result look the same here, and
 * both end in the NoStageResult error.
 */
#include "enterprise/managers/qado/guest/commands/named_command.h"

#include <memory>

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/core/addons/impl/browser.h"
#include "enterprise/dto/credentials.h"
#include "enterprise/managers/app_backup/guest/errors.h"
#include "enterprise/managers/qado/guest/commands/command.h"

namespace AppAware {
namespace {

constexpr Common::SourceFile kSource{"enterprise/managers/qado/guest/commands/named_command"};

// Keeps references to the name and the parameters, so it must not outlive the call that made it.
class NamedCommandHandler final : public Core::AddonHandler<Command> {
 public:
  NamedCommandHandler(const std::string& wanted, const Por::View::Unit& parameters,
                      Runtime::ComponentManager* component_manager)
      : wanted_(wanted), parameters_(parameters), component_manager_(component_manager) {}

  void Handle(Command& command) override {
    if (command.GetName() == wanted_) {
      // A later match overwrites the result even with null: a unit followed by null leaves none.
      // The credentials are a default-constructed temporary, so a command may not keep the
      // reference.
      result_ = command.Execute(parameters_, component_manager_, Common::Credentials());
    }
  }

  const std::shared_ptr<Por::Construction::Unit>& Result() const { return result_; }

 private:
  const std::string& wanted_;
  const Por::View::Unit& parameters_;
  Runtime::ComponentManager* const component_manager_;
  std::shared_ptr<Por::Construction::Unit> result_;
};

std::shared_ptr<Por::Construction::Unit> CreateNamedCommand(
    const std::string& name, const Por::View::Unit& parameters,
    Runtime::ComponentManager* component_manager) {
  NamedCommandHandler handler(name, parameters, component_manager);
  Core::AddonBrowser().Browse(handler);
  return handler.Result();
}

}  // namespace

Por::ObjectState RunNamedCommand(const std::string& name, const Por::BaseObject& parameters,
                                 Runtime::ComponentManager* component_manager) {
  // Stands before the browsing, so that a null manager ends the call with no add-on executed.
  const auto components = Runtime::ComponentManagerRef::Dereference(component_manager);
  const Por::UnitPtr unit = parameters.CloneUnit();
  const auto returned = CreateNamedCommand(name, *unit, component_manager);
  if (!returned) {
    throw Common::Error(Errors::NoStageResult,
                        Common::FormatMessageOneArg(Messages::CommandGaveNoResult, name.c_str()),
                        kSource.At("RunNamedCommand", __LINE__));
  }
  // This library's add-ons build their result with a factory that they hold only during Execute,
  // so the answer is copied with the component manager's factory.
  return Por::ObjectState::FromCopy(*returned, *Runtime::GetUnitFactory(components));
}

}  // namespace AppAware
