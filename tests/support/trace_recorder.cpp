#include "support/trace_recorder.h"

#include <string_view>

namespace Testing {

TraceRecorder::TraceRecorder(bool unfiltered) : unfiltered_(unfiltered) {
  Common::RegisterTracer(this);
}

TraceRecorder::~TraceRecorder() { Common::UnregisterTracer(this); }

std::vector<TraceRecorder::Entry> TraceRecorder::Entries() const {
  const std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> TraceRecorder::Assertions() const {
  constexpr std::string_view kPrefix = "Assertion failed: ";
  std::vector<std::string> expressions;
  for (const Entry& entry : Entries()) {
    if (!entry.text.starts_with(kPrefix)) continue;
    expressions.push_back(entry.text.substr(0, entry.text.rfind(", file ")).substr(kPrefix.size()));
  }
  return expressions;
}

void TraceRecorder::Trace(const void*, Level level, Half module, Half code, const char16_t* text) {
  const std::lock_guard lock(mutex_);
  entries_.push_back({level, Common::ErrorCode{module} << 16 | code, Common::ToUtf8(text), {}});
}

void TraceRecorder::TraceError(const void*, Level level, const Common::Error& error) {
  const std::lock_guard lock(mutex_);
  entries_.push_back({level, error.Code(), Common::ToUtf8(error.Message()), error});
}

}  // namespace Testing
