/*
 * Carries out reads, writes, seeks, locks and control requests on one descriptor, and keeps a
 * failure as the file object's pending error. Reads and writes share one loop that reports
 * progress through a count, and the seeks meet in one private method. Range locks pass through a
 * switch that can turn them off, then through a free function that needs only a descriptor. A
 * control request is offered to one typed handler after another until its code matches, and the
 * base class takes what is left. Errors are built from errno, so nothing that may change it can
 * come between a failed call and its error.
 */
#include "core/file/unix/posix_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

#include "core/common/safe_assert.h"
#include "core/file/file_errors.h"
#include "core/file/unix/native.h"
#include "core/include/file/ioctl.h"
#include "ext/include/linux_ex/linux_ex.h"

namespace {

constexpr Common::SourceFile kSource{"core/file/unix/posix_file"};

// Repeats `call`, a read or a write, until `size` bytes have moved or it moves none. False when it
// fails.
template <class Call, class Byte>
bool Transfer(Call call, int descriptor, Byte* bytes, std::uint64_t size, std::uint64_t& count) {
  // The caller sets count to zero first. A call that moves nothing, as a read does at the end of
  // the file, ends the loop as a success with a short count. After a failure count still tells how
  // much had moved, and a size of zero makes no call at all.
  while (count < size) {
    const ssize_t moved = call(descriptor, bytes + count, size - count);
    if (moved <= 0) return moved == 0;
    // cmp_greater compares the signed result with the unsigned remainder by value, without
    // converting either.
    if (std::cmp_greater(moved, size - count)) Common::SafeAssert("rr <= Size", kSource, __LINE__);
    count += moved;
  }
  return true;
}

// Reads errno, so it has to be called straight after the failure; `line` is the caller's.
Common::Error RequestError(Common::ErrorCode code, std::uint32_t line) {
  return MapErrnoToFileError(code, kSource.At("IOCTL", line));
}

// Finds where the current position lies on the device, in sectors of 512 bytes. With blocks of
// 4096 bytes and position 10240, the sector is 20, in block 2 at offset 4. If the device's block
// is 1000, the answer is sector 8004 with count 4, the sectors left in that block.
Common::Error Serve(int descriptor, GetSectorRequest& request) {
  constexpr int kSectorSize = 512;

  int block_size = 0;
  if (ioctl(descriptor, FIGETBSZ, &block_size) != 0) {
    return RequestError(FileErrors::NotSupported, __LINE__);
  }
  const std::int64_t sectors_per_block = block_size / kSectorSize;
  const std::int64_t sector = lseek(descriptor, 0, SEEK_CUR) / kSectorSize;
  // FIBMAP takes the file's block, and gives the device's, in 32 bits.
  if (sectors_per_block <= 0 || !std::in_range<int>(sector / sectors_per_block)) {
    // No system call failed here, so errno is set by hand for RequestError to read. A block
    // smaller than a sector also ends here, before it can be divided by.
    errno = ERANGE;
    return RequestError(FileErrors::NotSupported, __LINE__);
  }
  auto block = static_cast<std::uint32_t>(sector / sectors_per_block);
  if (ioctl(descriptor, FIBMAP, &block) != 0) {
    return RequestError(FileErrors::NotSupported, __LINE__);
  }

  const std::int64_t offset = sector % sectors_per_block;
  // Block 0 is how FIBMAP reports a hole. The product is taken in 64 bits, because
  // sectors_per_block is that wide.
  request.sector = block != 0 ? block * sectors_per_block + offset : GetSectorRequest::kHole;
  request.count = sectors_per_block - offset;
  request.flag = 0;
  return {};
}

// A failure of the call is an answer here and not an error of the file, so the caller must look at
// request.result. error_number is left alone when the result is 0, and has a meaning only when it
// is -1.
Common::Error Serve(int descriptor, UnixIoctlRequest& request) {
  request.result = ioctl(descriptor, request.request, request.argument);
  if (request.result != 0) request.error_number = errno;
  return {};
}

Common::Error Serve(int descriptor, SetAppendModeRequest&) {
  // F_SETFL replaces the whole set of changeable flags, so the present ones are read first;
  // otherwise O_NONBLOCK, for one, would be lost.
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags != -1 && fcntl(descriptor, F_SETFL, flags | O_APPEND) != -1) return {};
  // Saved before the error is built, since building it may change errno.
  const int number = errno;
  return Common::Error(FileErrors::Write, kSource.At("IOCTL", __LINE__)).AddPosixError(number);
}

// The two calls for inode flags are declared to take a long, and some file systems move one.

Common::Error Serve(int descriptor, GetUserFlagsRequest& request) {
  // A narrower variable would be overrun by a file system that writes a whole long.
  long flags = 0;
  if (ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0) {
    return RequestError(FileErrors::Write, __LINE__);
  }
  request.flags = static_cast<std::uint32_t>(flags);
  return {};
}

Common::Error Serve(int descriptor, SetUserFlagsRequest& request) {
  // The call replaces the entire set of flags, so to change one of them start from the set that
  // GetUserFlagsRequest returns.
  long flags = request.flags;
  if (ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0) return {};
  return RequestError(FileErrors::Write, __LINE__);
}

Common::Error Serve(int descriptor, SetFileTimesRequest& request) {
  if (futimes(descriptor, ToTimevals(request.times).data()) == 0) return {};
  return RequestError(FileErrors::Write, __LINE__);
}

Common::Error Serve(int descriptor, ReleaseRangeRequest& request) {
  // The kernel accepts a punched hole only together with KEEP_SIZE: the file's length stays and
  // the range reads as zeros. Punching the same range again does no harm, so an interrupted call
  // is simply repeated. A length of zero fails with EINVAL.
  while (fallocate(descriptor, FALLOC_FL_KEEP_SIZE | FALLOC_FL_PUNCH_HOLE,
                   static_cast<off_t>(request.offset), static_cast<off_t>(request.length)) != 0) {
    if (errno != EINTR) return RequestError(FileErrors::Write, __LINE__);
  }
  return {};
}

// Serves `request` when it is a `Request`.
template <class Request>
bool TryToServe(posix_file& file, IoctlRequest& request) {
  // The code is compared before the downcast, which would be invalid for any other request.
  if (request.code != Request::kCode) return false;
  file.SetError(Serve(file.Descriptor(), static_cast<Request&>(request)));
  return true;
}

}  // namespace

posix_file::~posix_file() { LinuxExClose(descriptor_); }

void posix_file::Read(void* buffer, std::uint64_t size, std::uint64_t& count) {
  // Set before the error check, so that a caller never sees an old count when nothing was read.
  count = 0;
  if (HasError()) return;
  if (Transfer(read, descriptor_, static_cast<std::byte*>(buffer), size, count)) return;
  SetError(MapErrnoToFileError(FileErrors::Read, kSource.At("Read", __LINE__)));
}

// A full disk or a file at its size limit leaves no error, so callers must compare count with
// size. If 60 of 100 bytes fit, count is 60 and HasError() stays false.
void posix_file::Write(const void* data, std::uint64_t size, std::uint64_t& count) {
  count = 0;
  if (HasError()) return;
  if (Transfer(write, descriptor_, static_cast<const std::byte*>(data), size, count)) return;
  if (errno == EFBIG || errno == ENOSPC) return;  // The short count tells.
  SetError(MapErrnoToFileError(FileErrors::Write, kSource.At("Write", __LINE__)));
}

void posix_file::Flush() {
  if (HasError() || fsync(descriptor_) == 0) return;
  SetError(MapErrnoToFileError(FileErrors::Write, kSource.At("Flush", __LINE__)));
}

// The position does not move, even when it ends up past the new end. Growing the file adds zeros.
void posix_file::Truncate(std::uint64_t size) {
  if (HasError() || ftruncate(descriptor_, static_cast<off_t>(size)) == 0) return;
  SetError(MapErrnoToFileError(FileErrors::Write, kSource.At("Truncate", __LINE__)));
}

// Success does not clear an earlier error, and a failure returns 0, which is also a valid
// position; only the pending error tells them apart.
std::uint64_t posix_file::Seek(std::int64_t offset, int whence) {
  const off_t position = lseek(descriptor_, offset, whence);
  if (position != -1) return position;
  SetError(MapErrnoToFileError(FileErrors::Seek, kSource.At("Seek", __LINE__)));
  return 0;
}

std::uint64_t posix_file::SeekSet(std::uint64_t offset) {
  return Seek(static_cast<std::int64_t>(offset), SEEK_SET);
}

std::uint64_t posix_file::SeekCur(std::int64_t offset) { return Seek(offset, SEEK_CUR); }

std::uint64_t posix_file::SeekEnd(std::int64_t offset) {
  errno = 0;  // A stale EBADF must not wipe out an earlier error below.
  const std::uint64_t position = Seek(offset, SEEK_END);
  // With an older error pending and a seek that worked, errno is still 0, so the position is
  // returned and that error stays.
  if (!HasError() || errno != EBADF) return position;

  // The file system may refuse only seeks from the end.
  struct stat status;
  if (fstat(descriptor_, &status) != 0) {
    SetError(MapErrnoToFileError(FileErrors::Seek, kSource.At("SeekEnd", __LINE__)));
    return 0;
  }
  // Drops the error that the refused seek has just set. The sum below wraps as unsigned: size 100
  // and offset -10 give 90.
  ClearError();
  return SeekSet(static_cast<std::uint64_t>(status.st_size) + offset);
}

void posix_file::LockRange(bool lock, bool exclusive, bool wait, std::uint64_t offset,
                           std::uint64_t length) {
  // Without range locking, a request for a lock looks like a success although none is taken.
  if (HasError() || !range_locking_) return;
  SetError(DoLockFileHandle(lock, descriptor_, exclusive, wait, offset, length));
}

void posix_file::LockShared(std::uint64_t offset, std::uint64_t length, bool wait) {
  LockRange(/*lock=*/true, /*exclusive=*/false, wait, offset, length);
}

void posix_file::LockExclusive(std::uint64_t offset, std::uint64_t length, bool wait) {
  LockRange(/*lock=*/true, /*exclusive=*/true, wait, offset, length);
}

void posix_file::Unlock(std::uint64_t offset, std::uint64_t length) {
  LockRange(/*lock=*/false, /*exclusive=*/false, /*wait=*/false, offset, length);
}

void posix_file::IOCTL(IoctlRequest& request) {
  if (HasError()) return;
  const bool served = TryToServe<GetSectorRequest>(*this, request) ||
                      TryToServe<UnixIoctlRequest>(*this, request) ||
                      TryToServe<SetAppendModeRequest>(*this, request) ||
                      TryToServe<GetUserFlagsRequest>(*this, request) ||
                      TryToServe<SetUserFlagsRequest>(*this, request) ||
                      TryToServe<SetFileTimesRequest>(*this, request) ||
                      TryToServe<ReleaseRangeRequest>(*this, request);
  if (!served) file_object::IOCTL(request);
}

// A length of 0 reaches to the end of the file, however far it grows: offset 100 with length 0
// covers everything from byte 100 on. Without `wait`, a conflicting lock held by another process
// is an error at once.
Common::Error DoLockFileHandle(bool lock, int descriptor, bool exclusive, bool wait,
                               std::uint64_t offset, std::uint64_t length) {
  struct flock request = {};
  request.l_type = !lock ? F_UNLCK : exclusive ? F_WRLCK : F_RDLCK;
  request.l_whence = SEEK_SET;
  request.l_start = static_cast<off_t>(offset);
  request.l_len = static_cast<off_t>(length);
  if (LinuxExRangeLock(descriptor, wait ? F_SETLKW : F_SETLK, &request) == 0) return {};
  return MapErrnoToFileError(FileErrors::Lock, kSource.At("DoLockFileHandle", __LINE__));
}
