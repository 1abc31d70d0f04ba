#pragma once

#include <memory>
#include <utility>

#include "core/common/error.h"
#include "core/common/line_tag.h"
#include "core/common/non_copyable.h"

struct IoctlRequest;

// The virtual base of every file, directory and iterator. It holds the object's last error.
//
// An operation records its outcome and the caller looks at it afterwards. As a rule, files and
// iterators do nothing while an error is pending, and a directory overwrites it. Nothing is thrown
// but std::bad_alloc, and that never by a file or while opening or changing an entry.
// An object is for one thread at a time.
class file_object : Common::NonCopyable {
 public:
  virtual ~file_object() = default;

  // Serves one of the requests of ioctl.h. The default records "not supported", unless an error is
  // pending.
  virtual void IOCTL(IoctlRequest& request);

  bool HasError() const noexcept { return static_cast<bool>(last_error_); }
  const Common::Error& LastError() const noexcept { return last_error_; }
  Common::Error TakeError() noexcept { return std::move(last_error_); }

  void SetError(Common::Error error) noexcept { last_error_ = std::move(error); }
  void ClearError() noexcept { last_error_ = {}; }

 private:
  Common::Error last_error_;
};

// Takes ownership of what a factory made. Factories return plain pointers because the derived
// interfaces narrow their result types.
//
//   const auto file = Own(dir.OpenForRead(name, kLockWholeFile));
template <class Object>
[[nodiscard]] std::unique_ptr<Object> Own(Object* object) noexcept {
  return std::unique_ptr<Object>(object);
}

// Throws unless `result`, which an operation of `source` made, is there and holds no error: the
// source's own error for a missing result, otherwise "invalid file object" at `location`.
// Neither object holds an error afterwards.
void EnsureValidFileObject(file_object* result, file_object& source, Common::LineTag location);
