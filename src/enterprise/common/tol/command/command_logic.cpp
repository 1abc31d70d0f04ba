#include "enterprise/common/tol/command/command_logic.h"

namespace Tol {

Common::Error CommandLogic::Execute(ActivityContext&) {
  if (auto result = ExecuteToUnit()) GetActivityContext().SetResult(result);
  return {};
}

}  // namespace Tol
