#pragma once

#include <cstdint>
#include <exception>

#include "core/common/error.h"
#include "core/common/line_tag.h"
#include "core/common/message_catalogue.h"
#include "core/common/non_copyable.h"
#include "core/common/text.h"

namespace Async {

// Says which error each kind of exception becomes, for one kind of call into foreign code.
//
// Without memory the descriptions below answer the out-of-memory error, except that
// DescribeException never loses the caught error: it is the cause of the result, or the result.
class OperationDescription : Common::NonCopyable {
 public:
  virtual ~OperationDescription() = default;

  virtual Common::Error DescribeException(const Common::Error& error) const = 0;
  virtual Common::Error DescribeStdException(const std::exception& exception) const = 0;
  virtual Common::Error DescribeUnknownException() const = 0;
};

// Keeps a description that throws a Common::Error from doing so. `wrapped` must outlive it.
class SafeOperationDescription final : public OperationDescription {
 public:
  explicit SafeOperationDescription(const OperationDescription& wrapped) : wrapped_(wrapped) {}

  Common::Error DescribeException(const Common::Error& error) const override;
  Common::Error DescribeStdException(const std::exception& exception) const override;
  Common::Error DescribeUnknownException() const override;

 private:
  const OperationDescription& wrapped_;
};

// "Exception has occurred during operation '<name>'", with a code for each kind of exception.
class NamedOperationDescription : public OperationDescription {
 public:
  struct Lines {
    std::uint32_t exception;
    std::uint32_t std_exception;
    std::uint32_t unknown_exception;
  };

  // `source` must outlive the description.
  NamedOperationDescription(Common::MessageRef name, const Common::SourceFile& source, Lines lines)
      : name_(name), source_(source), lines_(lines) {}

  Common::Error DescribeException(const Common::Error& error) const override;
  Common::Error DescribeStdException(const std::exception& exception) const override;
  Common::Error DescribeUnknownException() const override;

 private:
  const Common::MessageRef name_;
  const Common::SourceFile& source_;
  const Lines lines_;
};

// A description with the code and the texts that its creator gives. With code 0 it adds nothing:
// a caught Common::Error stays as it is, and other exceptions become no error.
class DebugTraceTextDescription final : public OperationDescription {
 public:
  // A text that outlives the description. Null counts as empty.
  class Text {
   public:
    Text(const char16_t* wide) : wide_(wide) {}
    Text(const char* utf8) : narrow_(utf8) {}
    Text(Common::MessageRef message) : wide_(Common::GetMessageText(message)) {}

    Common::String Get() const { return wide_ ? wide_ : Common::FromUtf8(narrow_); }

   private:
    const char16_t* wide_ = nullptr;
    const char* narrow_ = nullptr;
  };

  // "{0}" in `std_exception_text` stands for what the exception says.
  DebugTraceTextDescription(Common::ErrorCode code, Text exception_text, Text std_exception_text,
                            Text unknown_exception_text, Common::LineTag location);

  Common::Error DescribeException(const Common::Error& error) const override;
  Common::Error DescribeStdException(const std::exception& exception) const override;
  Common::Error DescribeUnknownException() const override;

 private:
  const Common::LineTag location_;
  const Common::ErrorCode code_;
  const Text exception_text_;
  const Text std_exception_text_;
  const Text unknown_exception_text_;
};

// `text` with the operation's name for "{0}" and the UTF-8 `detail`, which may be null, for "{1}".
Common::String FormatOperationText(Common::MessageRef text, const char16_t* operation);
Common::String FormatOperationText(Common::MessageRef text, const char16_t* operation,
                                   const char* detail);

}  // namespace Async
