#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/common/trace.h"

namespace Testing {

// Keeps what the test program's own copy of the layers traces, from any thread, while it lives.
// Create and destroy it while no other thread traces.
class TraceRecorder final : Common::TraceLogic {
 public:
  struct Entry {
    std::uint32_t level;
    Common::ErrorCode code;
    std::string text;     // UTF-8; for an error, its message.
    Common::Error error;  // None for a text.
  };

  explicit TraceRecorder(bool unfiltered = true);
  ~TraceRecorder() override;

  std::vector<Entry> Entries() const;

  // The expressions of the assertions that failed, in order.
  std::vector<std::string> Assertions() const;

 private:
  using Level = std::uint32_t;
  using Half = std::uint16_t;

  void Trace(const void*, Level level, Half module, Half code, const char16_t* text) override;
  void TraceError(const void*, Level level, const Common::Error& error) override;
  bool IsUnfiltered() const override { return unfiltered_; }

  // The library sends nothing through these.
  void Trace(Level, Half, Half, const char16_t*) override {}
  void TraceEx(Level, Half, Half, const char16_t*, std::uint64_t, std::uint32_t) override {}
  void TraceEx(const void*, Level, Half, Half, const char16_t*, std::uint64_t,
               std::uint32_t) override {}
  void TraceError(Level, const Common::Error&) override {}

  const bool unfiltered_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace Testing
