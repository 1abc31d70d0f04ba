#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/common/error_record.h"
#include "core/common/line_tag.h"
#include "core/common/message_catalogue.h"
#include "core/common/text.h"

namespace Common {

// The message of an error being made: a catalogue entry or any text. For parameters only.
class ErrorText {
 public:
  ErrorText(const char16_t* text) noexcept : text_(text) {}
  ErrorText(const String& text) noexcept : text_(text.c_str()) {}
  ErrorText(MessageRef message) : text_(GetMessageText(message)) {}

  const char16_t* Get() const noexcept { return text_; }

 private:
  const char16_t* text_;
};

// A failure with its chain of causes, or no error at all. Thrown by value, caught by reference.
//
// Copies share the chain and may live on different threads; one object is for one thread at a time.
// Making an error never throws: without memory it becomes the out-of-memory error. Code 0 makes no
// error. For errors with named fields see error_kind.h.
class __attribute__((visibility("default"))) Error {
 public:
  constexpr Error() noexcept = default;
  Error(ErrorCode code, LineTag location) noexcept;
  Error(ErrorCode code, ErrorText text, LineTag location) noexcept;
  Error(ErrorCode code, const char* text, LineTag location) noexcept;

  // Adds a reference to `head`, which may be null.
  explicit Error(ErrorRecord* head) noexcept : head_(head) {
    if (head_) head_->References.fetch_add(1, std::memory_order_relaxed);
  }

  Error(const Error& other) noexcept : Error(other.head_) {}
  Error(Error&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}
  Error& operator=(Error other) noexcept {
    std::swap(head_, other.head_);
    return *this;
  }
  ~Error() {
    if (head_) ReleaseErrorChain(head_);
  }

  // Defined by the agent, which makes its virtual table and type information the only ones in the
  // process: an error thrown in one module is caught in another.
  virtual void DummyVirtualMethod();

  // True for a failure.
  explicit operator bool() const noexcept { return Code() != 0; }

  const ErrorRecord* Head() const noexcept { return head_; }
  ErrorCode Code() const noexcept { return head_ ? head_->Code : 0; }
  String Message() const { return head_ ? head_->GetMessage() : String(); }
  Error SubError() const noexcept { return Error(head_ ? head_->SubError : nullptr); }

  // Whether this error or any of its causes has `code`.
  bool Contains(ErrorCode code) const noexcept;

  // Replaces the cause; without a record of its own this error becomes the cause. Other copies keep
  // the old chain. When there is no memory for that, nothing changes.
  Error& SetSubError(const Error& cause) noexcept;

  // Sets the operating-system error `number` as the cause.
  Error& AddPosixError(int number) noexcept;
  Error& AddPosixError(int number, LineTag location) noexcept;

  [[noreturn]] void Throw() const;

 private:
  ErrorRecord* head_ = nullptr;
};

extern const Error NoError;

// The record's field names in their order, without empty ones.
std::vector<std::string> ListFieldNames(const ErrorRecord& record);

}  // namespace Common
