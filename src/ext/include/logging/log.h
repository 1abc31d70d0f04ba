#pragma once

#include <cstdarg>
#include <cstdint>

#include "core/common/safe_assert.h"
#include "ext/include/logging/logging.h"

namespace Logging {

// Logs one line in printf format through the agent's logging library. `channel` may be null.
inline void LogList(std::uint32_t level, Channel* channel, const char* format, va_list* arguments,
                    LineTag tag) {
  if (!format) Common::SafeAssert("format", R"(ext\include\logging\log)", 251);
  Logging_LogWithTag(channel, level, format, arguments, tag);
}

[[gnu::format(printf, 4, 5)]] inline void Log(std::uint32_t level, Channel* channel, LineTag tag,
                                              const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  LogList(level, channel, format, &arguments, tag);
  va_end(arguments);
}

}  // namespace Logging
