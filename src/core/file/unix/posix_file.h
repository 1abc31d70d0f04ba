#pragma once

#include <cstdint>

#include "core/common/error.h"
#include "core/include/file/file.h"

class posix_base_file : public rio_file {};

// A file over one descriptor. posix_dir opens it.
//
// Seeks go ahead while an error is pending; every other operation does nothing then. An interrupted
// read or write is not retried. Locks are the process's record locks.
class posix_file final : public posix_base_file {
 public:
  // Owns `descriptor`, which comes from LinuxExOpen. Without `range_locking` the lock operations do
  // nothing, since they would cut into the lock on the whole file.
  posix_file(int descriptor, bool range_locking) noexcept
      : descriptor_(descriptor), range_locking_(range_locking) {}

  using i_file::Read;
  using o_file::Write;

  void Read(void* buffer, std::uint64_t size, std::uint64_t& count) override;
  ~posix_file() override;
  void LockShared(std::uint64_t offset, std::uint64_t length, bool wait) override;
  void Write(const void* data, std::uint64_t size, std::uint64_t& count) override;
  void Flush() override;
  std::uint64_t SeekSet(std::uint64_t offset) override;
  std::uint64_t SeekCur(std::int64_t offset) override;
  std::uint64_t SeekEnd(std::int64_t offset) override;
  void Truncate(std::uint64_t size) override;
  void IOCTL(IoctlRequest& request) override;
  void LockExclusive(std::uint64_t offset, std::uint64_t length, bool wait) override;
  void Unlock(std::uint64_t offset, std::uint64_t length) override;

  int Descriptor() const { return descriptor_; }

 private:
  std::uint64_t Seek(std::int64_t offset, int whence);
  void LockRange(bool lock, bool exclusive, bool wait, std::uint64_t offset, std::uint64_t length);

  const int descriptor_;
  const bool range_locking_;
};

// Takes or, without `lock`, releases a record lock.
Common::Error DoLockFileHandle(bool lock, int descriptor, bool exclusive, bool wait,
                               std::uint64_t offset, std::uint64_t length);
