// Stands in for the agent's logging library: readable lines on standard error.

#include "ext/include/logging/logging.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <new>
#include <string>

#include "controls.h"
#include "core/common/error.h"
#include "core/common/text.h"

namespace {

// Messages at or above this level are written: with 3, level 3 appears and level 2 is dropped. It
// is atomic because one thread may set it while others log.
constinit std::atomic<std::uint32_t> threshold = 3;

// Logging never fails its caller, who may be a destructor: without memory the line is lost.
template <class MakeText>
void Log(std::uint32_t level, MakeText make_text) try {
  // The text is made only after the level has passed, so a dropped message costs no conversion or
  // allocation.
  if (level >= threshold) std::fprintf(stderr, "[%u] %s\n", level, make_text().c_str());
} catch (const std::bad_alloc&) {
}

void Trace(Logging::Tracer*, const void*, std::uint32_t level, std::uint16_t, std::uint16_t,
           const char16_t* text) {
  Log(level, [text] { return Common::ToUtf8(text); });
}

void TraceEx(Logging::Tracer* self, const void* context, std::uint32_t level, std::uint16_t module,
             std::uint16_t code, const char16_t* text, std::uint64_t, std::uint32_t) {
  Trace(self, context, level, module, code, text);
}

// Capturing the error by reference is enough, because Log calls the lambda before it returns.
void TraceError(Logging::Tracer*, const void*, std::uint32_t level, const Common::Error& error) {
  Log(level, [&error] { return Host::DescribeError(error); });
}

// Constant initialization makes the tracer usable even by constructors of static objects in other
// modules.
constinit Logging::Tracer tracer{{}, Trace, TraceEx, TraceError};

// The two text readers go first because they answer null for a field that is not theirs. The
// number reader has no such answer, so it has to be the last resort.
std::string DescribeField(const Common::ErrorRecord& record, const char* name) {
  if (const char* narrow = record.GetNarrowField(name)) return narrow;
  if (const char16_t* wide = record.GetWideField(name)) return Common::ToUtf8(wide);
  return std::to_string(record.GetNumberField(name));
}

std::string DescribeRecord(const Common::ErrorRecord& record) {
  // A code such as 0x7F000002 takes ten characters and the terminator, so sixteen are enough.
  std::array<char, 16> code{};
  std::snprintf(code.data(), code.size(), "0x%08X", record.Code);
  // The parentheses make a std::string first; adding the two character pointers directly would not
  // compile.
  std::string text = code.data() + (": " + Common::ToUtf8(record.GetMessage()));
  for (const std::string& name : Common::ListFieldNames(record)) {
    text += "\n    " + name + " = " + DescribeField(record, name.c_str());
  }
  // A record without a file or function gets no location line, since null must not reach the
  // string.
  if (const Common::LineTag& place = record.Location; place.file && place.function) {
    text += std::string("\n    at ") + place.function + " (" + place.file + ':' +
            std::to_string(place.line) + ')';
  }
  return text;
}

}  // namespace

void Host::SetLogThreshold(std::uint32_t level) { threshold = level; }

// Walks from the outermost error to its deepest cause, so an error with two causes gives one
// "error" part and two "caused by" parts.
std::string Host::DescribeError(const Common::Error& error) {
  if (!error.Head()) return "no error";
  std::string text = "error " + DescribeRecord(*error.Head());
  for (const auto* cause = error.Head()->SubError; cause; cause = cause->SubError) {
    text += "\n  caused by " + DescribeRecord(*cause);
  }
  return text;
}

// The tracer is static, so the caller must not delete it.
Logging::Tracer* Logging_GetTracer() { return &tracer; }

void Logging_BuildLineTag(Logging::LineTag* out, const char* file, const char* function,
                          std::uint32_t line) {
  *out = {file, function, line};
}

void Logging_LogWithTag(Logging::Channel*, std::uint32_t level, const char* format,
                        va_list* arguments, Logging::LineTag tag) {
  // The argument list is read inside the lambda, so a message below the threshold leaves it
  // untouched. Once vsnprintf has used it, the caller may only end the list, not read on. Longer
  // text is cut to 1023 characters, and the location is added after the cut.
  Log(level, [&] {
    std::array<char, 1024> text{};
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): the caller has started the list.
    std::vsnprintf(text.data(), text.size(), format, *arguments);
    return std::string(text.data()) + " (" + tag.file + ':' + std::to_string(tag.line) + ')';
  });
}
