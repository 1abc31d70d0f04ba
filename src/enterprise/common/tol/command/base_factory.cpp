#include "enterprise/common/tol/command/base_factory.h"

#include <utility>

#include "core/common/error_kind.h"
#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/common/tol/errors.h"
#include "enterprise/common/tol/names.h"

namespace Tol {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/tol/command/base_factory"};

}  // namespace

BaseCommandFactory::BaseCommandFactory(FactoryDescriptor descriptor)
    : descriptor_(std::move(descriptor)) {}

Common::Error BaseCommandFactory::CreateCommand(const Por::View::Unit& argument,
                                                std::unique_ptr<CommandLogic>& holder) {
  try {
    holder = BuildCommand(argument);
  } catch (const Common::Error& cause) {
    const std::string id = Common::FormatGuid(GetCommandId());
    return Common::MakeTraceLevelError(
               Errors::CommandNotCreated,
               Common::FormatMessageOneArg(Messages::CommandNotCreated, id.c_str()),
               kSource.At("CreateCommand", 50))
        .SetSubError(cause);
  }
  return {};
}

Common::Guid BaseCommandFactory::GetCommandId() const { return descriptor_.Id; }
std::string BaseCommandFactory::GetQueueName() const { return descriptor_.QueueName; }
std::int32_t BaseCommandFactory::GetNumber() const { return descriptor_.Number; }
bool BaseCommandFactory::IsBusiness() const { return descriptor_.Category == Category::kBusiness; }

std::shared_ptr<Por::Construction::Unit> BaseCommandFactory::BuildDefaultArgument() const {
  return nullptr;
}

std::unique_ptr<PublicCommand> BaseCommandFactory::NewCommand() { return nullptr; }

Por::Construction::UnitFactory* BaseCommandFactory::GetUnitFactory() const {
  return Runtime::GetUnitFactory(Runtime::ComponentManagerRef::Wrap(components_));
}

std::unique_ptr<CommandLogic> BaseCommandFactory::BuildCommand(const Por::View::Unit& argument) {
  std::unique_ptr<PublicCommand> command = NewCommand();
  if (!command) return MakeCommand(argument);
  Por::Construction::UnitFactory* factory = GetUnitFactory();
  command->SetArgument(Por::Util::CopyUnit(argument, *factory), factory);
  return command;
}

}  // namespace Tol
