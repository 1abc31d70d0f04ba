#pragma once

#include <cstdint>

#include "core/common/line_tag.h"

// Assertions that let the process go on. By default a failed one is written to standard error and
// traced, with its stack. TARVOLIN_SAFE_ASSERT chooses other actions, and
// TARVOLIN_SAFE_ASSERT_LOGFILE another target; both are read once, by the first failure.
namespace Common {

// Reports that `expression` did not hold. The caller has tested it, and carries on afterwards.
bool SafeAssert(const char* expression, const char* file, std::uint32_t line);

inline bool SafeAssert(const char* expression, const SourceFile& file, std::uint32_t line) {
  return SafeAssert(expression, file.Path(), line);
}

// Reports an operating-system error that should not happen. `context` may be null.
bool ReportUnexpectedError(int number, const char* file, std::uint32_t line, const char* context);

// Takes the chosen actions; `expression` and `text` may be null. Answers false when assertions are
// switched off or a debugger was entered.
bool HandleAssertion(const char* expression, const char* file, std::uint32_t line,
                     const char* text);

// The receiver of the "event" action, or null for none. It starts as TraceNarrowText.
using AssertCallback = void (*)(std::uint32_t level, std::uint16_t module, std::uint16_t code,
                                const char* text);
void SetAssertCallback(AssertCallback callback);

}  // namespace Common
