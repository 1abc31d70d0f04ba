#pragma once

#include <cstdarg>
#include <cstdint>

#include "ext/include/agent_api.h"

// The agent's logging library. Any thread may call it.

namespace Common {
class Error;
}

namespace Logging {

// The agent's tracer. Each entry takes the table itself first.
struct Tracer {
  void* reserved[2];
  void (*Trace)(Tracer* self, const void* context, std::uint32_t level, std::uint16_t module,
                std::uint16_t code, const char16_t* text);
  void (*TraceEx)(Tracer* self, const void* context, std::uint32_t level, std::uint16_t module,
                  std::uint16_t code, const char16_t* text, std::uint64_t extra,
                  std::uint32_t extra2);
  void (*TraceError)(Tracer* self, const void* context, std::uint32_t level,
                     const Common::Error& error);
};

// The place that a log line comes from, as Logging_BuildLineTag fills it.
struct LineTag {
  const char* file;
  const char* function;
  std::uint32_t line;
};
static_assert(sizeof(LineTag) == 24);

struct Channel;

}  // namespace Logging

extern "C" {

AGENT_API Logging::Tracer* Logging_GetTracer();

AGENT_API void Logging_BuildLineTag(Logging::LineTag* out, const char* file, const char* function,
                                    std::uint32_t line);

// Logs one line in printf format. `channel` may be null.
AGENT_API void Logging_LogWithTag(Logging::Channel* channel, std::uint32_t level,
                                  const char* format, va_list* arguments, Logging::LineTag tag);
}
