#include "enterprise/common/async/operation_description.h"

#include <new>

#include "core/common/error_kind.h"
#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/common/async/error.h"

namespace Async {
namespace {

Common::Error FallbackError() { return Common::Error(Common::GetFallbackErrorRecord()); }

// Code 0 gives no error.
template <class MakeText>
Common::Error Describe(Common::ErrorCode code, Common::LineTag location, MakeText make_text) {
  if (code == 0) return {};
  try {
    return Common::MakeTraceLevelError(code, make_text(), location);
  } catch (const std::bad_alloc&) {
    return FallbackError();
  }
}

template <class Call>
Common::Error ResultOr(const Common::Error& substitute, Call call) {
  try {
    return call();
  } catch (const Common::Error&) {
    return substitute;
  }
}

}  // namespace

Common::Error SafeOperationDescription::DescribeException(const Common::Error& error) const {
  return ResultOr(error, [&] { return wrapped_.DescribeException(error); });
}

Common::Error SafeOperationDescription::DescribeStdException(
    const std::exception& exception) const {
  return ResultOr(FallbackError(), [&] { return wrapped_.DescribeStdException(exception); });
}

Common::Error SafeOperationDescription::DescribeUnknownException() const {
  return ResultOr(FallbackError(), [&] { return wrapped_.DescribeUnknownException(); });
}

Common::Error NamedOperationDescription::DescribeException(const Common::Error& error) const {
  const auto text = [&] {
    return FormatOperationText(Messages::ExceptionInOperation, Common::GetMessageText(name_));
  };
  const Common::LineTag location = source_.At("DescribeException", lines_.exception);
  return WithCause(Describe(Errors::Exception, location, text), error);
}

Common::Error NamedOperationDescription::DescribeStdException(
    const std::exception& exception) const {
  const Common::LineTag location = source_.At("DescribeStdException", lines_.std_exception);
  return Describe(Errors::StdException, location, [&] {
    return FormatOperationText(Messages::StdExceptionInOperation, Common::GetMessageText(name_),
                               exception.what());
  });
}

Common::Error NamedOperationDescription::DescribeUnknownException() const {
  const Common::LineTag location = source_.At("DescribeUnknownException", lines_.unknown_exception);
  return Describe(Errors::UnknownException, location, [&] {
    return FormatOperationText(Messages::UnknownExceptionInOperation,
                               Common::GetMessageText(name_));
  });
}

DebugTraceTextDescription::DebugTraceTextDescription(Common::ErrorCode code, Text exception_text,
                                                     Text std_exception_text,
                                                     Text unknown_exception_text,
                                                     Common::LineTag location)
    : location_(location),
      code_(code),
      exception_text_(exception_text),
      std_exception_text_(std_exception_text),
      unknown_exception_text_(unknown_exception_text) {}

Common::Error DebugTraceTextDescription::DescribeException(const Common::Error& error) const {
  return WithCause(Describe(code_, location_, [&] { return exception_text_.Get(); }), error);
}

Common::Error DebugTraceTextDescription::DescribeStdException(
    const std::exception& exception) const {
  return Describe(code_, location_, [&] {
    return Common::FormatMessage(std_exception_text_.Get(), {Common::FromUtf8(exception.what())});
  });
}

Common::Error DebugTraceTextDescription::DescribeUnknownException() const {
  return Describe(code_, location_, [&] { return unknown_exception_text_.Get(); });
}

Common::String FormatOperationText(Common::MessageRef text, const char16_t* operation) {
  return Common::FormatMessage(text, {operation});
}

Common::String FormatOperationText(Common::MessageRef text, const char16_t* operation,
                                   const char* detail) {
  return Common::FormatMessage(text, {operation, Common::FromUtf8(detail)});
}

}  // namespace Async
