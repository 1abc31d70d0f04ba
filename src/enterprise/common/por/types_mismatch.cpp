#include "enterprise/common/por/types_mismatch.h"

#include <cstddef>
#include <new>

#include "core/common/debugging.h"
#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "core/common/trace.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/utils.h"

namespace Por::Util::Detail {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/types_mismatch"};
constexpr std::size_t kLoggedFrames = 32;

void TraceLine(const Common::String& text) {
  Common::TraceText(Common::TraceLevel::Information, 0, 0, text.c_str());
}

bool TraceFrame(std::size_t index, const char* frame, void*) {
  TraceLine(Common::FormatMessage(u"Stack frame {0}: '{1}'",
                                  {Common::DecimalText(index), Common::FromUtf8(frame)}));
  return true;
}

}  // namespace

Common::Error MakeTypeMismatchError() {
  LogCallStack("Por::Util::Detail::MakeTypeMismatchError");
  return Common::MakeTraceLevelError(Errors::TypeMismatch, Messages::StructureMismatch,
                                     kSource.At("MakeTypeMismatchError", 50));
}

Common::Error MakeTypeMismatchError(ValueKind expected, ValueKind actual) {
  LogCallStack("Por::Util::Detail::MakeTypeMismatchError");
  return Common::MakeTraceLevelError(
      Errors::TypeMismatch,
      Common::FormatMessage(Messages::TypeMismatch, {KindName(expected), KindName(actual)}),
      kSource.At("MakeTypeMismatchError", 62));
}

Common::Error MakePropertyTypeMismatchError(const Name& name, ValueKind expected,
                                            ValueKind actual) {
  LogCallStack("Por::Util::Detail::MakePropertyTypeMismatchError");
  return Common::MakeTraceLevelError(
      Errors::TypeMismatch,
      Common::FormatMessage(Messages::PropertyTypeMismatch,
                            {Common::FromUtf8(name.Text()), KindName(expected), KindName(actual)}),
      kSource.At("MakePropertyTypeMismatchError", 69));
}

void ThrowStructureMismatch() { throw ModuleError(MakeTypeMismatchError()); }

void ThrowTypeMismatch(ValueKind expected, ValueKind actual) {
  throw ModuleError(MakeTypeMismatchError(expected, actual));
}

void LogCallStack(const char* function) {
  try {
    TraceLine(Common::FormatMessageOneArg(u"Stack logging from '{0}'", function));
    Common::CollectStackTrace(kLoggedFrames, TraceFrame, nullptr);
  } catch (const std::bad_alloc&) {
    // The mismatch matters more than its stack.
  }
}

}  // namespace Por::Util::Detail
