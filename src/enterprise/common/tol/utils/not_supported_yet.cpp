#include "enterprise/common/tol/utils/not_supported_yet.h"

#include "core/common/messages.h"
#include "enterprise/common/tol/errors.h"

namespace Tol {

Common::Error NotSupportedYet() {
  constexpr Common::SourceFile kSource{R"(enterprise\common\tol\utils\not_supported_yet)"};
  return {Errors::NotSupportedYet, Messages::NotSupportedYet, kSource.At("NotSupportedYet", 27)};
}

}  // namespace Tol
