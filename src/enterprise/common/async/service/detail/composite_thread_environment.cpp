#include "enterprise/common/async/service/detail/composite_thread_environment.h"

#include <utility>

namespace Async::Detail {
namespace {

template <class Sources>
std::shared_ptr<ThreadEnvironment> CaptureAll(const Sources& sources) {
  CompositeThreadEnvironment::Elements elements;
  elements.reserve(sources.size());
  for (const auto& source : sources) elements.push_back(source->Capture());
  return std::make_shared<CompositeThreadEnvironment>(std::move(elements));
}

}  // namespace

CompositeThreadEnvironment::CompositeThreadEnvironment(Elements elements)
    : elements_(std::move(elements)) {}

void CompositeThreadEnvironment::Apply() {
  for (const auto& element : elements_) element->Apply();
}

void CompositeThreadEnvironment::Leave() {
  for (const auto& element : elements_) element->Leave();
}

void CompositeThreadEnvironment::Restore() {
  for (const auto& element : elements_) element->Restore();
}

std::shared_ptr<ThreadEnvironment> CompositeThreadEnvironment::Capture() {
  return CaptureAll(elements_);
}

void CompositeThreadEnvironmentRegistry::Register(
    std::unique_ptr<ThreadEnvironmentAccessor> accessor) {
  accessors_.push_back(std::move(accessor));
}

std::shared_ptr<ThreadEnvironment> CompositeThreadEnvironmentRegistry::Capture() {
  return CaptureAll(accessors_);
}

}  // namespace Async::Detail
