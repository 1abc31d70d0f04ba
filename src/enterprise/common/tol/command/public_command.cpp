#include "enterprise/common/tol/command/public_command.h"

#include <utility>

#include "core/common/messages.h"
#include "enterprise/common/por/copy.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/tol/command/source.h"

namespace Tol {

void PublicCommand::SetArgument(std::unique_ptr<Por::Construction::Unit> argument,
                                Por::Construction::UnitFactory* factory) {
  argument_ = std::move(argument);
  argument_factory_ = factory;
  OnArgumentSet(GetArgument());
}

std::shared_ptr<Por::Construction::Unit> PublicCommand::GetRunDetails() const {
  Por::Construction::UnitFactory& factory = *GetUnitFactory();
  Por::UnitPtr details = factory.CreateComposite();
  Por::Util::AddProperty(*details, "Argument", Por::Util::CopyUnit(GetArgument(), factory),
                         factory);
  return details;
}

std::shared_ptr<Por::Construction::Unit> PublicCommand::GetInfoDetails() const { return nullptr; }

Por::Construction::UnitFactory* PublicCommand::GetUnitFactory() const {
  return argument_factory_ ? argument_factory_ : CommandBase::GetUnitFactory();
}

void PublicCommand::OnArgumentSet(const Por::View::Unit&) {}

const Por::View::Unit& PublicCommand::GetArgument() const {
  if (!argument_) {
    throw Por::ModuleError(Por::Errors::Internal, Messages::UninitializedObject,
                           kCommandSource.At("GetArgument", __LINE__));
  }
  return *argument_;
}

}  // namespace Tol
