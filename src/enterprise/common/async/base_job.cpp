#include "enterprise/common/async/base_job.h"

#include "core/common/messages.h"

namespace Async {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/async/base_job"};

}  // namespace

EntityDescription BaseJob::Describe() const {
  return {kSource.At("Describe", 40), Common::GetMessageText(Messages::UnidentifiedJob)};
}

}  // namespace Async
