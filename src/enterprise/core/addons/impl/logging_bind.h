#pragma once

#include <cstdint>

#include "core/common/error.h"
#include "core/common/trace.h"

namespace Logging {

// The tracer that hands every trace, whatever the threshold, to the agent's logging library.
//
// Only the first bind of a module registers itself, so no trace is logged twice. Like any change to
// the set of tracers, making and destroying it belongs to load and unload.
class Bind final : public Common::TraceLogic {
 public:
  Bind();
  ~Bind() override;

  void Trace(std::uint32_t level, std::uint16_t module, std::uint16_t code,
             const char16_t* text) override;
  void Trace(const void* context, std::uint32_t level, std::uint16_t module, std::uint16_t code,
             const char16_t* text) override;
  void TraceEx(std::uint32_t level, std::uint16_t module, std::uint16_t code, const char16_t* text,
               std::uint64_t extra, std::uint32_t extra2) override;
  void TraceEx(const void* context, std::uint32_t level, std::uint16_t module, std::uint16_t code,
               const char16_t* text, std::uint64_t extra, std::uint32_t extra2) override;
  void TraceError(std::uint32_t level, const Common::Error& error) override;
  void TraceError(const void* context, std::uint32_t level, const Common::Error& error) override;
  bool IsUnfiltered() const override { return true; }

 private:
  const bool registered_;
};

}  // namespace Logging
