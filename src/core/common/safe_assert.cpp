#include "core/common/safe_assert.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/debugging.h"
#include "core/common/module_lifetime.h"
#include "core/common/module_path.h"
#include "core/common/safe_close.h"
#include "core/common/tokens.h"
#include "core/common/trace.h"

namespace Common {
namespace {

using Actions = std::uint32_t;

constexpr Actions kBreak = 0x01;
constexpr Actions kDebug = 0x02;  // This platform has no debugger channel to write to.
constexpr Actions kLog = 0x04;
constexpr Actions kEvent = 0x08;
constexpr Actions kMessageBox = 0x10;
constexpr Actions kAbort = 0x20;
constexpr Actions kStack = 0x40;
constexpr Actions kDefault = kDebug | kLog | kEvent | kStack;
constexpr Actions kDisabled = ~Actions{0};

constexpr std::uint16_t kAssertionCode = 27;

constinit std::atomic<AssertCallback> assert_callback = TraceNarrowText;

class LogTarget {
 public:
  ~LogTarget() {
    if (file_) SafeFclose(file_);
  }

  void Select(const char* name) {
    if (!name || std::string_view(name) == "stderr") return;
    use_stdout_ = std::string_view(name) == "stdout";
    if (!use_stdout_) file_ = std::fopen(name, "ae");
  }

  void WriteLine(const char* text) const {
    std::FILE* const standard = use_stdout_ ? stdout : stderr;
    std::FILE* const stream = file_ ? file_ : standard;
    std::fprintf(stream, "%s\n", text);
    std::fflush(stream);  // The next action may be to abort.
  }

 private:
  std::FILE* file_ = nullptr;
  bool use_stdout_ = false;
};
COMMON_MODULE_LIFETIME LogTarget log_target;

std::optional<Actions> ParseNumber(const char* value) {
  const bool has_prefix = std::strstr(value, "0x") || std::strstr(value, "0X");
  char* end = nullptr;
  const auto number = static_cast<Actions>(std::strtol(value + (has_prefix ? 2 : 0), &end, 16));
  if (*end != '\0' || number == 0) return std::nullopt;
  return number;
}

Actions ParseWord(std::string_view word) {
  constexpr std::pair<std::string_view, Actions> kWords[] = {
      {"", 0},           {"break", kBreak},       {"debug", kDebug}, {"log", kLog},
      {"event", kEvent}, {"msgbox", kMessageBox}, {"abort", kAbort}, {"stack", kStack},
  };
  for (const auto& [name, action] : kWords) {
    if (name == word) return action;
  }
  return kDisabled;
}

Actions ParseWords(std::string_view value) {
  constexpr std::size_t kMaxLength = 127;
  Actions actions = 0;
  for (value = value.substr(0, kMaxLength); !value.empty();) {
    const std::string_view word = TakeToken(value, ' ');
    actions |= ParseWord(word);
  }
  return actions;
}

Actions ReadSettings() {
  const char* const value = std::getenv("TARVOLIN_SAFE_ASSERT");
  if (!value || !*value) return kDefault;
  const Actions actions = ParseNumber(value).value_or(ParseWords(value));
  if (actions != kDisabled && (actions & kLog)) {
    log_target.Select(std::getenv("TARVOLIN_SAFE_ASSERT_LOGFILE"));
  }
  return actions;
}

void Report(Actions actions, const char* text) {
  if (actions & kLog) log_target.WriteLine(text);
  if (const AssertCallback callback = assert_callback; callback && (actions & kEvent)) {
    callback(TraceLevel::Assertion, 0, kAssertionCode, text);
  }
}

bool JoinStackLine(std::size_t index, const char* line, void* joined) {
  constexpr std::size_t kOwnFrames = 2;
  auto& text = *static_cast<std::string*>(joined);
  if (index > kOwnFrames) text += '\n';
  if (index >= kOwnFrames) text += line;
  return true;
}

}  // namespace

bool SafeAssert(const char* expression, const char* file, std::uint32_t line) {
  std::array<char, 540> text{};
  std::snprintf(text.data(), text.size(), "Assertion failed: %s, file %s, line %d", expression,
                file, static_cast<int>(line));
  return HandleAssertion(expression, file, line, text.data());
}

bool ReportUnexpectedError(int number, const char* file, std::uint32_t line, const char* context) {
  std::array<char, 256> reason{};
  std::array<char, 4096> text{};
  std::snprintf(text.data(), text.size(), "%s: %s:%u: %s%sUnexpected error: %s.",
                GetProcessName().c_str(), file, line, context ? context : "", context ? ": " : "",
                strerror_r(number, reason.data(), reason.size()));
  return HandleAssertion(nullptr, file, line, text.data());
}

bool HandleAssertion(const char* expression, const char* /*file*/, std::uint32_t /*line*/,
                     const char* text) {
  static const Actions actions = ReadSettings();
  if (actions == kDisabled) return false;

  try {
    if (text) Report(actions, text);
    if ((actions & kStack) && (actions & (kDebug | kLog | kEvent))) {
      constexpr std::size_t kDepth = 32;
      std::string stack;
      if (CollectStackTrace(kDepth, JoinStackLine, &stack)) Report(actions, stack.c_str());
    }
  } catch (const std::bad_alloc&) {
    // Destructors assert too, so a report that cannot be made is dropped.
  }

  const bool wants_debugger = ((actions & kMessageBox) && expression) || (actions & kBreak);
  if (wants_debugger && IsDebuggerAttached()) {
    DebugTrap();
    return false;
  }
  if (actions & kAbort) std::abort();
  return true;
}

void SetAssertCallback(AssertCallback callback) { assert_callback = callback; }

}  // namespace Common
