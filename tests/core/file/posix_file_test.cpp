/*
 * Tests open files: their position, contents, locks, error handling and the requests they serve.
 * The program's open and ioctl are replaced by versions that pass calls on to the real ones, and
 * two global hooks let a test watch the former or answer the latter in place of a device. A test
 * that sets a hook clears it through a scope exit, as the hook would otherwise act on later tests.
 * Lock conflicts and resource limits are tried in a forked child, whose exit status carries the
 * verdict back.
 */
#include "core/file/unix/posix_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/common/scope_exit.h"
#include "core/file/requests.h"
#include "core/include/file/ioctl.h"
#include "dir_fixture.h"
#include "support/interpose.h"

namespace {
// While set, stands for a device with blocks of 4096 bytes: maps a file's block to the device's.
std::function<std::uint32_t(std::uint32_t)> map_block;

// While set, receives whether each descriptor that open made was closed on exec as it came back:
// a program started by another thread right then would keep it otherwise.
std::function<void(bool)> on_open;
}  // namespace

// The agent's library opens with the C library's open.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
INTERPOSED int open(const char* path, int flags, ...) {
  std::va_list rest;
  va_start(rest, flags);
  // Callers pass a mode only along with O_CREAT, and reading an argument that was not passed is
  // undefined.
  const mode_t mode = (flags & O_CREAT) != 0 ? va_arg(rest, mode_t) : 0;
  va_end(rest);
  const int descriptor = ORIGINAL(open)(path, flags, mode);
  if (on_open && descriptor != -1) on_open((fcntl(descriptor, F_GETFD) & FD_CLOEXEC) != 0);
  return descriptor;
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)

// The program is linked with --wrap=ioctl, since no test machine has a file beyond 2 TiB. The
// linker gives the two functions their names.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" int __real_ioctl(int descriptor, unsigned long request, ...);
extern "C" int __wrap_ioctl(int descriptor, unsigned long request, void* argument) {
  if (!map_block) return __real_ioctl(descriptor, request, argument);
  // While the hook is set, each request is answered here, so its argument must point to a 32-bit
  // number. Anything but the question for the block size is taken as a block to look up.
  auto& value = *static_cast<std::uint32_t*>(argument);
  value = request == FIGETBSZ ? 4096 : map_block(value);
  return 0;
}
// NOLINTEND(bugprone-reserved-identifier)

namespace Testing {
namespace {

class PosixFile : public DirFixture {
 protected:
  std::unique_ptr<rio_file> OpenWith(const std::string& contents, bool shared = kLockWholeFile) {
    WriteFile(Path("f"), contents);
    return Own(dir_.OpenForReadWrite(u"f", shared));
  }

  // Record locks never conflict within one process.
  static bool InOtherProcess(const std::function<bool()>& action) {
    // The child inherits the open files but not the record locks, so it competes like a stranger.
    // It leaves through _exit, which skips the exit handlers of the test program; a failed
    // expectation inside it would not reach the parent.
    const pid_t child = fork();
    if (child == 0) _exit(action() ? 0 : 1);
    int status = -1;
    return waitpid(child, &status, 0) == child && status == 0;
  }
};

TEST_F(PosixFile, ReadsWritesSeeksAndTruncates) {
  const auto file = OpenWith("abcdef");
  EXPECT_EQ(file->SeekSet(2), 2u);
  // Turns the contents into "abXYef" and leaves the position at 4, so a step of -1 leads to 3.
  // Truncating to 4 bytes then leaves "abXY".
  file->Write("XY", 2);
  EXPECT_EQ(file->GetSize(), 6u);
  EXPECT_EQ(file->SeekCur(-1), 3u);
  EXPECT_EQ(file->SeekEnd(-1), 5u);
  file->Truncate(4);
  file->Flush();
  EXPECT_EQ(file->Rewind(), 0u);

  char buffer[10] = {};
  std::uint64_t count = 0;
  file->Read(buffer, sizeof(buffer), count);
  EXPECT_EQ(std::string(buffer, count), "abXY");
  // Without a count to report through, reading less than asked for is an error. At the end of the
  // file 0 bytes are still fine, but 1 byte is not.
  file->Read(buffer, 0);
  EXPECT_EQ(TakeCodes(*file), Codes{});
  file->Read(buffer, 1);
  EXPECT_EQ(TakeCodes(*file), Codes{0x40002});
}

TEST_F(PosixFile, RecordsFailedCalls) {
  WriteFile(Path("f"), "abc");
  const auto read_only = Own(dir_.Open(Path("f").c_str(), O_RDONLY, kShared, 0));
  const auto write_only = Own(dir_.Open(Path("f").c_str(), O_WRONLY, kShared, 0));
  char byte = 0;

  write_only->Read(&byte, 1);
  EXPECT_EQ(TakeCodes(*write_only), (Codes{0x40001, kSystemError}));
  read_only->Write(&byte, 1);
  EXPECT_EQ(TakeCodes(*read_only), (Codes{0x40003, kSystemError}));
  read_only->Truncate(0);
  EXPECT_EQ(TakeCodes(*read_only), (Codes{0x40003, kSystemError}));
  // The target would be 3 - 4 = -1, which the system refuses; the result is then 0.
  EXPECT_EQ(read_only->SeekEnd(-4), 0u);
  EXPECT_EQ(TakeCodes(*read_only), (Codes{0x40005, kSystemError}));
  EXPECT_EQ(fcntl(read_only->Descriptor(), F_GETFD), FD_CLOEXEC);
}

TEST_F(PosixFile, IsClosedOnExecFromTheMomentItIsOpened) {
  WriteFile(Path("f"), "abc");
  std::vector<bool> closed_on_exec;
  on_open = [&](bool closed) { closed_on_exec.push_back(closed); };
  // Declared after the vector, so the hook is cleared before the vector it refers to is gone.
  const Common::ScopeExit clear([] { on_open = nullptr; });
  delete dir_.OpenForRead(u"f", kShared);
  delete dir_.OpenForWrite(u"f", kLockWholeFile);
  delete dir_.Create(u"g", kLockWholeFile, nullptr);
  delete dir_.CreatePrivate(u"h");
  // One report for each of the four calls. A flag set in a second step after opening would come
  // too late and show up as false.
  EXPECT_EQ(closed_on_exec, std::vector<bool>(4, true));
}

TEST_F(PosixFile, OnlySeeksWhileAnErrorIsPending) {
  const auto file = OpenWith("abc");
  file->SetError(MakeError(0x1234));

  char byte = 0;
  // Starts at 9 to show that a refused read still sets the count.
  std::uint64_t count = 9;
  file->Read(&byte, 1, count);
  EXPECT_EQ(count, 0u);
  file->Write("x", 1);
  file->Truncate(0);
  ReleaseRangeRequest release{{}, 0, 3};
  file->IOCTL(release);
  // A stale errno must not make the seek look failed, and the seek must work despite the pending
  // error.
  errno = EBADF;
  EXPECT_EQ(file->SeekEnd(0), 3u);

  EXPECT_EQ(TakeCodes(*file), Codes{0x1234});
  EXPECT_EQ(ReadFile(Path("f")), "abc");
}

TEST_F(PosixFile, WritesShortAtTheFileSizeLimit) {
  EXPECT_TRUE(InOtherProcess([&] {
    const auto file = Own(dir_.Create(u"f", kLockWholeFile, nullptr));
    // Set in the child, because an ordinary process cannot raise a hard limit again. Of the 10
    // bytes 4 fit, which the count reports without an error; the next write has no count and
    // records 0x40004.
    const rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::uint64_t count = 0;
    file->Write("0123456789", 10, count);
    if (count != 4 || file->HasError()) return false;
    file->Write("x", 1);
    return TakeCodes(*file) == Codes{0x40004};
  }));
  EXPECT_EQ(ReadFile(Path("f")), "0123");
}

TEST_F(PosixFile, IsLockedWholeUnlessSharedAndIsNotEmptiedUnderALock) {
  WriteFile(Path("f"), "kept");
  const Codes locked_out{0x40014, 0x40017, kSystemError};
  const auto can_read = [&] { return Own(dir_.OpenForRead(u"f", kLockWholeFile)) != nullptr; };
  const auto cannot_create = [&] {
    return !Own(dir_.Create(u"f", kLockWholeFile, nullptr)) && TakeCodes(dir_) == locked_out;
  };
  {
    const auto reader = Own(dir_.OpenForRead(u"f", kLockWholeFile));
    EXPECT_TRUE(InOtherProcess(can_read));
    // A reader's lock admits other readers but no one who would empty the file.
    EXPECT_TRUE(InOtherProcess(cannot_create));
  }
  {
    const auto writer = Own(dir_.OpenForWrite(u"f", kLockWholeFile));
    // A length of 0 means up to the end for a record lock, so this could release everything. The
    // lock on the whole file has to survive it.
    writer->Unlock(0, 0);
    EXPECT_FALSE(InOtherProcess(can_read));
    EXPECT_TRUE(InOtherProcess([&] { return Own(dir_.OpenForRead(u"f", kShared)) != nullptr; }));
  }
  EXPECT_EQ(ReadFile(Path("f")), "kept");
  // With the locks gone, the same call succeeds and empties the file.
  EXPECT_FALSE(InOtherProcess(cannot_create));
  EXPECT_EQ(ReadFile(Path("f")), "");
}

TEST_F(PosixFile, LocksRangesWhenShared) {
  const auto file = OpenWith("", kShared);
  const auto other_gets = [&](std::uint64_t offset, bool exclusive, const Codes& expected) {
    return InOtherProcess([&] {
      const auto other = Own(dir_.OpenForReadWrite(u"f", kShared));
      exclusive ? other->LockExclusive(offset, 1, false) : other->LockShared(offset, 1, false);
      return TakeCodes(*other) == expected;
    });
  };
  // Covers bytes 10 to 14, so a lock on 14 is refused and one on 15 is granted. The range from 20
  // is shared and conflicts with exclusive locks alone.
  file->LockExclusive(10, 5, false);
  file->LockShared(20, 5, true);

  EXPECT_TRUE(other_gets(14, false, {0x40017, kSystemError}));
  EXPECT_TRUE(other_gets(15, true, {}));
  EXPECT_TRUE(other_gets(20, false, {}));
  EXPECT_TRUE(other_gets(20, true, {0x40017, kSystemError}));
  file->Unlock(10, 5);
  EXPECT_TRUE(other_gets(14, true, {}));
}

TEST_F(PosixFile, FindsSectorsBeyondTwoTebibytesAndHoles) {
  const auto file = OpenWith("");
  map_block = [](std::uint32_t block) { return block == 2 ? 0x9000'0000 : 0; };
  const Common::ScopeExit restore([] { map_block = nullptr; });
  GetSectorRequest request{{}, 0, 0, 1};

  // A block of 4096 bytes has 8 sectors of 512. Block 2 lies at 0x9000'0000 on the device, so its
  // first sector is 0x4'8000'0000, which no longer fits 32 bits. The position is in the fourth
  // sector, which adds 3 and leaves 8 - 3 = 5 in the block; the odd 100 bytes are rounded away.
  file->SeekSet(2 * 4096 + 3 * 512 + 100);
  file->IOCTL(request);
  EXPECT_EQ(request.sector, 0x4'8000'0003u);
  EXPECT_EQ(request.count, 5u);
  EXPECT_EQ(request.flag, 0);

  file->Rewind();
  file->IOCTL(request);
  // Block 0 of the file is mapped to 0, which stands for a hole. It is reported as all ones and is
  // not an error.
  EXPECT_EQ(request.sector, ~std::uint64_t{0});
  EXPECT_EQ(TakeCodes(*file), Codes{});
}

TEST_F(PosixFile, PassesARawRequestOnAndRefusesAnUnknownOne) {
  const auto file = OpenWith("abc");
  int unread = 0;
  UnixIoctlRequest request{{}, FIONREAD, &unread};
  file->IOCTL(request);
  EXPECT_EQ(unread, 3);

  request.request = TIOCGPGRP;
  file->IOCTL(request);
  // A regular file is no terminal, so the call fails. The outcome goes into the request and leaves
  // the file's own error empty.
  EXPECT_EQ(request.result, -1);
  EXPECT_EQ(request.error_number, ENOTTY);
  EXPECT_EQ(TakeCodes(*file), Codes{});

  IoctlRequest unknown{0x4E574B55};
  file->IOCTL(unknown);
  EXPECT_EQ(TakeCodes(*file), Codes{0x4000E});
}

TEST_F(PosixFile, AppendsReleasesARangeAndSetsTimes) {
  const auto file = OpenWith("abcd");
  IoctlRequest append{0x494D4153};  // "SAMI"
  file->IOCTL(append);
  // The position is still 0, but in append mode the byte goes to the end and gives "abcde".
  file->Write("e", 1);
  // Two bytes from offset 1 turn into zeros, while the size stays the same.
  ReleaseRangeRequest release{{}, 1, 2};
  file->IOCTL(release);
  // Comes last, since the write before it changes the modification time. -1'250 milliseconds
  // become -2 seconds and 750'000'000 nanoseconds, because the fraction must not be negative.
  SetFileTimesRequest times{{}, {1'234'567, 99, -1'250}};
  file->IOCTL(times);

  EXPECT_EQ(TakeCodes(*file), Codes{});
  const struct stat status = Status("f");
  EXPECT_EQ(status.st_mtim.tv_sec, 1234);
  EXPECT_EQ(status.st_mtim.tv_nsec, 567'000'000);
  EXPECT_EQ(status.st_atim.tv_sec, -2);
  EXPECT_EQ(status.st_atim.tv_nsec, 750'000'000);
  EXPECT_EQ(ReadFile(Path("f")), std::string("a\0\0de", 5));
}

TEST_F(PosixFile, SetsAndGetsInodeFlags) {
  const auto file = OpenWith("");
  GetUserFlagsRequest get;
  if (SendRequest(*file, get)) GTEST_SKIP() << "The file system has no inode flags.";

  // Adds to the flags already present, since setting replaces the whole set.
  SetUserFlagsRequest set{{}, get.flags | FS_NODUMP_FL};
  EXPECT_EQ(CodesOf(SendRequest(*file, set)), Codes{});
  std::uint32_t flags = 0;
  EXPECT_EQ(CodesOf(GetUserFlagsByName(dir_, u"f", flags)), Codes{});
  EXPECT_EQ(flags, set.flags);
  EXPECT_EQ(GetUserFlagsByName(dir_, u"missing", flags).Code(), 0x40011u);
}

}  // namespace
}  // namespace Testing
