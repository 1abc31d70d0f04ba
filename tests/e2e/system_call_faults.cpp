// The checked form of open is an inline function, which could not be replaced.
#undef _FORTIFY_SOURCE

#include "e2e/system_call_faults.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

#include "support/interpose.h"

namespace Testing {
namespace {

// One for each thread, so calls made by other threads find no watch and go through unharmed.
thread_local SystemCallWatch* current_watch = nullptr;

}  // namespace

SystemCallWatch::SystemCallWatch(SystemCallFault fault, std::size_t successes, std::size_t failures)
    : fault_(fault), successes_(successes), failures_(failures) {
  current_watch = this;
}

SystemCallWatch::~SystemCallWatch() { current_watch = nullptr; }

bool SystemCallWatch::Strikes(SystemCallFault fault) {
  SystemCallWatch* const watch = current_watch;
  if (!watch || watch->fault_ != fault) return false;
  // With 2 successes and 1 failure, calls 0 and 1 pass, call 2 is struck and call 3 passes again.
  // Subtracting, rather than adding the two numbers, cannot overflow when `failures_` is huge.
  const std::size_t index = watch->count_++;
  return index >= watch->successes_ && index - watch->successes_ < watch->failures_;
}

}  // namespace Testing

namespace {

using Testing::SystemCallFault;
using Testing::SystemCallWatch;

bool Fails(SystemCallFault fault, int error_number) {
  if (!SystemCallWatch::Strikes(fault)) return false;
  // Set only for a struck call, since callers read errno after a failure.
  errno = error_number;
  return true;
}

}  // namespace

// The C library names its parameters with reserved identifiers.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
INTERPOSED int open(const char* path, int flags, ...) {
  std::va_list rest;
  va_start(rest, flags);
  // A caller passes a mode only along with O_CREAT; reading an argument that was not passed would
  // be undefined.
  const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  return Fails(SystemCallFault::Open, EMFILE) ? -1 : ORIGINAL(open)(path, flags, mode);
}

INTERPOSED DIR* opendir(const char* path) {
  return Fails(SystemCallFault::Open, EMFILE) ? nullptr : ORIGINAL(opendir)(path);
}

INTERPOSED int unlink(const char* path) noexcept {
  return Fails(SystemCallFault::Unlink, EPERM) ? -1 : ORIGINAL(unlink)(path);
}

INTERPOSED ssize_t write(int descriptor, const void* data, std::size_t size) {
  // A watch counts only its own kind of fault, so asking for several kinds still counts one write
  // once.
  if (Fails(SystemCallFault::WriteError, EIO) || Fails(SystemCallFault::DiskFull, ENOSPC))
    return -1;
  // Rounds up: 5 bytes become 3, and 1 stays 1. A write of something thus never shrinks to
  // nothing, and a caller that repeats it for the rest gets on.
  if (SystemCallWatch::Strikes(SystemCallFault::ShortWrite)) size -= size / 2;
  return ORIGINAL(write)(descriptor, data, size);
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)

// Waiting for the disk thousands of times would prove nothing more.
INTERPOSED int fsync(int) { return Fails(SystemCallFault::WriteError, EIO) ? -1 : 0; }
