#pragma once

#include <new>

#include "core/common/error.h"
#include "core/common/error_kind.h"
#include "core/common/line_tag.h"
#include "core/common/message_catalogue.h"
#include "core/include/file/file_object.h"

namespace FileErrors {
inline constexpr Common::ErrorCode Read = 0x40001;
inline constexpr Common::ErrorCode EndOfFile = 0x40002;
inline constexpr Common::ErrorCode Write = 0x40003;
inline constexpr Common::ErrorCode DiskFull = 0x40004;
inline constexpr Common::ErrorCode Seek = 0x40005;
inline constexpr Common::ErrorCode NoMemory = 0x40006;
inline constexpr Common::ErrorCode Open = 0x40007;
inline constexpr Common::ErrorCode Delete = 0x40008;
inline constexpr Common::ErrorCode Rename = 0x40009;
inline constexpr Common::ErrorCode Create = 0x4000A;
inline constexpr Common::ErrorCode NotReady = 0x4000B;
inline constexpr Common::ErrorCode ReadOnly = 0x4000C;
inline constexpr Common::ErrorCode Corrupted = 0x4000D;
inline constexpr Common::ErrorCode NotSupported = 0x4000E;
inline constexpr Common::ErrorCode Canceled = 0x4000F;
inline constexpr Common::ErrorCode NotFound = 0x40011;
inline constexpr Common::ErrorCode AlreadyExists = 0x40013;
inline constexpr Common::ErrorCode AccessDenied = 0x40014;
inline constexpr Common::ErrorCode Lock = 0x40017;
inline constexpr Common::ErrorCode Backup = 0x40019;
inline constexpr Common::ErrorCode Restore = 0x4001A;
inline constexpr Common::ErrorCode SecurityWrite = 0x40023;
inline constexpr Common::ErrorCode InvalidObject = 0x25E0019;
}  // namespace FileErrors

// The paths are native, as the system call received them.
using PathError = Common::ErrorKind<Common::NarrowField<"path">>;
using TwoPathError = Common::ErrorKind<Common::NarrowField<"path1">, Common::NarrowField<"path2">>;

// The message that belongs to one of the codes above.
Common::MessageRef FileErrorMessage(Common::ErrorCode code) noexcept;

// One of the codes above with its own message.
Common::Error MakeFileError(Common::ErrorCode code, Common::LineTag location,
                            const Common::Error& cause = {}) noexcept;

Common::Error MakeTwoPathError(Common::ErrorCode code, Common::ErrorText text, const char* path1,
                               const char* path2, Common::LineTag location) noexcept;

// The error for the system call that has just failed, with errno as its cause. An errno that has a
// meaning of its own, such as "no such file", replaces `code` and `text`. Either path may be null;
// the second counts only beside the first. errno is left as it was.
Common::Error MapErrnoToFileError(Common::ErrorCode code, Common::ErrorText text, const char* path1,
                                  const char* path2, Common::LineTag location) noexcept;

// The same with the code's own message.
Common::Error MapErrnoToFileError(Common::ErrorCode code, Common::LineTag location,
                                  const char* path1 = nullptr,
                                  const char* path2 = nullptr) noexcept;

// Runs `action`. When it runs out of memory, that becomes the last error of `object` and the result
// is empty.
template <class Action>
auto CatchNoMemory(file_object& object, Common::LineTag location, Action action)
    -> decltype(action()) {
  try {
    return action();
  } catch (const std::bad_alloc&) {
    object.SetError(MakeFileError(FileErrors::NoMemory, location));
    return decltype(action())();
  }
}
