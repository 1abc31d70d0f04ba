#pragma once

#include <cstdint>

#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Common {

namespace TraceLevel {
inline constexpr std::uint32_t Diagnostic = 1;
inline constexpr std::uint32_t Information = 2;
inline constexpr std::uint32_t FailedStep = 3;
inline constexpr std::uint32_t HandledFailure = 4;
inline constexpr std::uint32_t Assertion = 5;
}  // namespace TraceLevel

// A receiver of traces, called on whichever thread traces. `module` and `code` are the halves of an
// error code; the context and the extra values mean what the tracers take them to mean.
class TraceLogic : NonCopyable {
 public:
  virtual ~TraceLogic() = default;

  virtual void Trace(std::uint32_t level, std::uint16_t module, std::uint16_t code,
                     const char16_t* text) = 0;
  virtual void Trace(const void* context, std::uint32_t level, std::uint16_t module,
                     std::uint16_t code, const char16_t* text) = 0;
  virtual void TraceEx(std::uint32_t level, std::uint16_t module, std::uint16_t code,
                       const char16_t* text, std::uint64_t extra, std::uint32_t extra2) = 0;
  virtual void TraceEx(const void* context, std::uint32_t level, std::uint16_t module,
                       std::uint16_t code, const char16_t* text, std::uint64_t extra,
                       std::uint32_t extra2) = 0;
  virtual void TraceError(std::uint32_t level, const Error& error) = 0;
  virtual void TraceError(const void* context, std::uint32_t level, const Error& error) = 0;

  // True to receive every trace, whatever the threshold.
  virtual bool IsUnfiltered() const = 0;
};

// Send to every registered tracer, from any thread.
void TraceText(std::uint32_t level, std::uint16_t module, std::uint16_t code, const char16_t* text);
void TraceNarrowText(std::uint32_t level, std::uint16_t module, std::uint16_t code,
                     const char* text);
void TraceError(std::uint32_t level, const Error& error);

// Whether a trace at `level` would reach any tracer, so that a text which takes work to make need
// not be made for nobody.
bool IsTraced(std::uint32_t level);

// Traces the exception being handled, for a thread from which nothing may escape: an Error as
// itself, anything else by its kind, with `place` saying where it came from ("a timeout callback").
// Call it inside a catch block. It never throws.
void TraceCurrentException(std::uint32_t level, const char* place) noexcept;

// The set of tracers is not locked: change it only while nothing traces, as at load and unload.
// A tracer is not owned, and is held once however often it is registered.
void RegisterTracer(TraceLogic* tracer);
void UnregisterTracer(TraceLogic* tracer);

// Sets the lowest level that filtered tracers receive, from any thread. It starts at Information.
void SetTraceLevel(int level);

}  // namespace Common
