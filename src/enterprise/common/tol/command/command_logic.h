#pragma once

#include <memory>

#include "core/common/error.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/tol/command/command_base.h"

namespace Tol {

// A command whose logic yields a unit.
class CommandLogic : public virtual CommandBase {
 protected:
  // Hands the unit, unless it is null, to the context as the result.
  Common::Error Execute(ActivityContext& context) override;

  // Throws to fail.
  virtual std::unique_ptr<Por::Construction::Unit> ExecuteToUnit() = 0;
};

}  // namespace Tol
