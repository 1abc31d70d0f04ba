/*
 * Tests directory objects against a temporary directory and a few fixed system paths. A test
 * typically calls an operation on the fixture's dir_, looks at the error it left, and checks the
 * effect through the file system itself rather than through the object. Expected codes run from
 * the outermost error to its cause, with kSystemError last where a system call failed. TakeCodes
 * also clears the error, so anything else to be read from it must be read before. Some tests
 * change the umask, the environment or the working directory, which belong to the whole process.
 */
#include "core/file/unix/posix_dir.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/file/requests.h"
#include "core/file/unix/file_system_type.h"
#include "core/file/unix/the_identifier.h"
#include "dir_fixture.h"
#include "support/allocations.h"
#include "support/trace_recorder.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;

using PosixDir = DirFixture;

// Names are resolved without looking at the disk, so none of these directories has to exist. "."
// and empty components vanish, and "../c" below /a/b gives /a/c/. At the root ".." stays there, an
// absolute name replaces the base, and the byte FF, which is not valid UTF-8, turns into U+F8FF.
TEST_F(PosixDir, JoinsNamesToItsPathAsText) {
  const struct {
    std::string base;
    Common::String name, expected;
  } cases[] = {
      {"/a", u"b/./c//", u"/a/b/c/"}, {"/a/b", u"../c", u"/a/c/"}, {"/", u"..", u"/"},
      {"/a", u"/etc", u"/etc/"},      {"/\xFF", u"", u"/\uF8FF/"},
  };
  for (const auto& [base, name, expected] : cases) {
    EXPECT_EQ(Own(posix_dir(base).OpenDir(name.c_str()))->GetDirectoryPath(), expected);
  }
}

TEST_F(PosixDir, OpensTheContainingDirectoryAlsoThroughItsWritableSide) {
  fs::create_directory(Path("sub"));
  const char16_t* path = u"sub/f";
  // The call moves `path` past the directories it has opened, so that it points to the last name
  // afterwards.
  const auto sub = Own(static_cast<o_dir&>(dir_).OpenContainingDir(path));
  EXPECT_EQ(Common::String(path), u"f");

  // With no directory left in the path, the result stands for the same directory and `path` stays
  // as it is.
  const auto same = Own(sub->OpenContainingDir(path));
  Own(same->Create(path, kShared, nullptr))->Write("x", 1);
  EXPECT_EQ(ReadFile(Path("sub/f")), "x");
}

// The answer tells where the argument lies as seen from the object: /a is inside /, but / is not
// inside /a. /ab begins with the text /a and is still elsewhere.
TEST_F(PosixDir, ComparesLocationsByWholeComponents) {
  using enum i_dir::Location;
  const struct {
    std::string own, other;
    i_dir::Location expected;
  } cases[] = {
      {"/", "/", Same},         {"/", "/a", Inside},       {"/a", "/a/b", Inside},
      {"/a", "/ab", Elsewhere}, {"/a/b", "/a", Elsewhere},
  };
  for (const auto& [own, other, expected] : cases) {
    const posix_dir other_dir(other);
    EXPECT_EQ(posix_dir(own).CompareLocation(&other_dir), expected) << own << " " << other;
  }
  EXPECT_EQ(dir_.CompareLocation(nullptr), Elsewhere);
}

TEST_F(PosixDir, KeepsTheFirstCurrentDirectory) {
  const fs::path first = fs::current_path();
  EXPECT_EQ(OpenCurrentDir()->NativePath(), first);
  fs::current_path(temp_.Path());
  EXPECT_EQ(OpenCurrentDir()->NativePath(), first);
  // The working directory is shared by the process, so it is put back for the tests that follow.
  fs::current_path(first);
}

TEST_F(PosixDir, OpensSpecialDirectories) {
  const auto open = [&](std::uint32_t id) {
    const auto dir = Own(dir_.OpenSpecialDir(SpecialDir{id}));
    return dir ? dir->NativePath() : "";
  };
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(open(143) + open(149) + open(156), "/var/lib/tmp/var/log");
  EXPECT_EQ(open(144) + open(145), "/home/someone/home/someone");
  EXPECT_EQ(open(1), "");
  EXPECT_EQ(TakeCodes(dir_), Codes{0x4000E});
  // HOME is read again at each call, so this takes effect at once; a relative path is refused.
  setenv("HOME", "relative", 1);
  EXPECT_EQ(open(144), "");
  EXPECT_EQ(TakeCodes(dir_), Codes{0x40007});
}

TEST_F(PosixDir, ChangesEntries) {
  // With an empty mask, the modes checked below are exactly those that the calls ask for.
  const mode_t mask = umask(0);
  const AccessRights rights{0, 0600};
  // An error left by an earlier call does not stop the next operation of a directory, which clears
  // it. A file behaves differently and refuses to write while one is pending.
  dir_.SetError(MakeError(0x1234));
  dir_.CreateDir(u"d", nullptr);
  EXPECT_FALSE(dir_.HasError());
  dir_.CreateDir(u"private", &rights);
  EXPECT_TRUE(Own(dir_.Create(u"f", kLockWholeFile, nullptr)));
  EXPECT_TRUE(Own(dir_.Create(u"secret", kShared, &rights)));
  // The kind decides the type of the node: the directory bit in the mode is dropped and 0640 is
  // kept.
  dir_.CreateDeviceNode(u"pipe", EntryKind::Fifo, S_IFDIR | 0640, 0, 0);
  umask(mask);
  EXPECT_EQ(Status("d").st_mode, S_IFDIR | 0755u);
  EXPECT_EQ(Status("private").st_mode, S_IFDIR | 0600u);
  EXPECT_EQ(Status("f").st_mode, S_IFREG | 0644u);
  EXPECT_EQ(Status("secret").st_mode, S_IFREG | 0600u);
  EXPECT_EQ(Status("pipe").st_mode, S_IFIFO | 0640u);

  dir_.CreateHardLink(u"hard", u"f");
  dir_.Rename(u"f", u"d/g");
  // The target is stored as given, without the resolving that names of entries undergo.
  dir_.CreateSymLink(u"soft", u"./d/../x");
  // Both names lead to the same inode, so the rights set through `hard` show up at d/g.
  dir_.SetAccessRights(u"hard", &rights);
  EXPECT_EQ(Status("d/g").st_mode, S_IFREG | 0600u);
  EXPECT_EQ(fs::read_symlink(Path("soft")), "./d/../x");

  dir_.Remove(u"d/g");
  dir_.RemoveDir(u"d");
  EXPECT_FALSE(fs::exists(Path("d")));
}

TEST_F(PosixDir, NeverChangesATargetThroughItsLink) {
  WriteFile(Path("f"), "");
  fs::create_symlink("f", Path("link"));
  const struct stat before = Status("f");

  dir_.SetUnixPermissions(u"link", 0);
  EXPECT_EQ(TakeCodes(dir_), Codes{0x4000E});
  SetEntryTimesRequest times{{}, u"link", {1000, 0, 1000}};
  EXPECT_EQ(CodesOf(SendRequest(dir_, times)), Codes{0x4000E});
  dir_.SetUnixOwner(u"link", 12, 34);
  // Changing an owner takes privileges. Without them the call fails, and what remains to check is
  // that the target is untouched.
  if (!dir_.HasError()) {
    EXPECT_EQ(Status("link").st_uid, 12u);
    EXPECT_EQ(Status("link").st_gid, 34u);
  }

  EXPECT_EQ(Status("f").st_mode, before.st_mode);
  EXPECT_EQ(Status("f").st_mtime, before.st_mtime);
  EXPECT_EQ(Status("f").st_uid, before.st_uid);
}

TEST_F(PosixDir, CreatesAPrivateFileOnlyWhereNothingIsYet) {
  const mode_t mask = umask(0);
  const auto file = Own(dir_.CreatePrivate(u"new"));
  const mode_t default_mode = posix_dir::DefaultFileMode();
  // The default mode follows the mask: 0644 without the bits of 027 is 0640.
  umask(027);
  const mode_t masked_mode = posix_dir::DefaultFileMode();
  umask(mask);
  EXPECT_TRUE(file);
  EXPECT_EQ(Status("new").st_mode, S_IFREG | 0600u);
  EXPECT_EQ(default_mode, 0644u);
  EXPECT_EQ(masked_mode, 0640u);

  WriteFile(temp_ / "outside", "precious");
  fs::create_symlink("outside", Path("to_file"));
  fs::create_symlink("missing", Path("dangling"));
  // An existing file, a link to a file and a link to nothing all count as taken. Following the
  // last one would create `missing`, and following the second would reach the contents of
  // `outside`.
  for (const char16_t* name : {u"new", u"to_file", u"dangling"}) {
    EXPECT_FALSE(Own(dir_.CreatePrivate(name)));
    EXPECT_EQ(TakeCodes(dir_), (Codes{0x40013, kSystemError}));
  }
  EXPECT_EQ(ReadFile(temp_ / "outside"), "precious");
  EXPECT_FALSE(fs::exists(Path("missing")));
}

TEST_F(PosixDir, NamesThePathsInItsErrors) {
  // Reads the pending error, so it has to be called before TakeCodes.
  const auto field = [&](const char* name) {
    return dir_.LastError().Head()->GetNarrowField(name);
  };
  WriteFile(Path("f"), "");

  dir_.Remove(u"missing");
  EXPECT_EQ(field("path"), Path("missing"));
  EXPECT_EQ(TakeCodes(dir_), (Codes{0x40011, kSystemError}));

  dir_.Rename(u"f", u"f/g");
  EXPECT_EQ(field("path1"), Path("f"));
  EXPECT_EQ(field("path2"), Path("f/g"));
  EXPECT_EQ(TakeCodes(dir_), (Codes{0x40009, kSystemError}));

  dir_.CreateSymLink(u"f", u"target");
  EXPECT_EQ(field("path1"), Path("f"));
  // The target is reported as it was passed, not joined to the directory's path.
  EXPECT_STREQ(field("path2"), "target");
  EXPECT_EQ(TakeCodes(dir_), (Codes{0x40013, kSystemError}));

  EXPECT_FALSE(Own(dir_.Create(u"f/g", kShared, nullptr)));
  EXPECT_EQ(TakeCodes(dir_), (Codes{0x4000A, 0x40007, kSystemError}));
  EXPECT_FALSE(Own(dir_.Create(u"missing/g", kShared, nullptr)));
  EXPECT_EQ(TakeCodes(dir_), (Codes{0x40011, kSystemError}));
  // The device can be opened but not emptied, which adds 0x40003, the code of a failed truncation,
  // to the chain.
  EXPECT_FALSE(Own(dir_.Create(u"/dev/null", kLockWholeFile, nullptr)));
  EXPECT_EQ(TakeCodes(dir_), (Codes{0x4000A, 0x40007, 0x40003, kSystemError}));
}

TEST_F(PosixDir, NeverTakesAnUnconvertibleNameForItself) {
  // A lone surrogate has no UTF-8 form. If the failed conversion gave an empty name, the operation
  // would hit the directory itself: the first Rename, for one, would move it away. The single code
  // expected for each case shows that no system call was tried.
  const char16_t* const bad = u"x\xD800";
  const struct {
    std::function<void()> operation;
    Common::ErrorCode expected;
  } cases[] = {
      {[&] { dir_.RemoveDir(bad); }, 0x40008},
      {[&] { dir_.Remove(bad); }, 0x40008},
      {[&] { dir_.Rename(bad, u"../moved"); }, 0x40009},
      {[&] { dir_.Rename(u"a", bad); }, 0x40009},
      {[&] { dir_.CreateDir(bad, nullptr); }, 0x4000A},
      {[&] { dir_.CreateDeviceNode(bad, EntryKind::Fifo, 0, 0, 0); }, 0x4000A},
      {[&] { dir_.CreateHardLink(u"a", bad); }, 0x4000A},
      {[&] { dir_.CreateSymLink(u"a", bad); }, 0x4000A},
      {[&] { dir_.SetUnixOwner(bad, 1, 1); }, 0x40007},
      {[&] { dir_.SetUnixPermissions(bad, 0); }, 0x40007},
      {[&] { EXPECT_FALSE(Own(dir_.OpenDir(bad))); }, 0x40007},
      {[&] { EXPECT_FALSE(Own(dir_.OpenForRead(bad, kShared))); }, 0x40007},
      {[&] { EXPECT_FALSE(Own(dir_.GetIterator(bad))); }, 0x40007},
  };
  for (const auto& [operation, expected] : cases) {
    operation();
    EXPECT_EQ(TakeCodes(dir_), Codes{expected});
  }
  EXPECT_TRUE(fs::is_empty(temp_.Path()));
}

TEST_F(PosixDir, RefusesWhatItCannotDo) {
  dir_.CreateDeviceNode(u"node", EntryKind::SymbolicLink, 0600, 0, 0);
  EXPECT_EQ(TakeCodes(dir_), Codes{0x4000A});
  dir_.SetDOSAttributes(u".", 0);
  EXPECT_EQ(TakeCodes(dir_), Codes{0x4000E});

  // Filled beforehand, so that the check shows that the refused call empties the buffer.
  char16_t label[] = u"x";
  dir_.GetVolumeLabel(label, 2);
  EXPECT_EQ(label[0], 0);
  EXPECT_EQ(TakeCodes(dir_), Codes{0x4000E});

  dir_.SetError(MakeError(0x1234));
  EXPECT_EQ(CodesOf(SendSMFN(dir_, u"f", 1)), Codes{0x4000E});

  const TraceRecorder traces;
  // Missing rights trip an assertion, which the recorder catches; the call returns and still
  // leaves an error.
  dir_.SetAccessRights(u".", nullptr);
  EXPECT_EQ(traces.Assertions(), std::vector<std::string>{"Access"});
  EXPECT_TRUE(dir_.HasError());
}

TEST_F(PosixDir, RecordsALackOfMemoryAndLeaksNoDescriptor) {
  // Listing the descriptors opens one as well, but it is counted both before and after and so
  // cancels out.
  const auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), {});
  };
  const auto before = open_descriptors();
  GetSystemPathRequest device;
  GetFileSystemTypeRequest type;
  const auto served = [&](IoctlRequest& request) {
    dir_.IOCTL(request);
    return !dir_.HasError();
  };
  // Each round lets one more allocation succeed before one fails: the first round fails the first
  // allocation, the next round the second. Once a round needs no more allocations than it was
  // granted, nothing has failed and all steps must have worked.
  for (std::size_t successes = 0;; ++successes) {
    const AllocationWatch watch(successes, 1);
    const bool done = Own(dir_.Create(u"a file with a long name", kLockWholeFile, nullptr)) &&
                      Own(dir_.GetIterator()) && Own(dir_.GetSelfIterator()) && Own(dir_.Clone()) &&
                      served(device) && served(type);
    if (watch.Count() <= successes) {
      EXPECT_TRUE(done);
      break;
    }
    // A failed allocation may be made up for. If it is not, the chain of steps stops there, and
    // the error must be the one for lack of memory.
    EXPECT_TRUE(done || dir_.LastError().Code() == 0x40006) << dir_.LastError();
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(PosixDir, ResolvesNoLink) {
  const the_identifier link(u"link", "link");
  const auto [dir, entry] = dir_.ResolveSymLinks(&link);
  EXPECT_EQ(dir_.CompareLocation(Own(dir).get()), i_dir::Location::Same);
  EXPECT_EQ(dir_.CompareIdentifiers(Own(entry).get(), &link), 0);
}

TEST_F(PosixDir, ReportsTheSizeOfItsDrive) {
  struct statvfs expected = {};
  ASSERT_EQ(statvfs(temp_.Path().c_str(), &expected), 0);
  std::uint64_t total = 0, free = 0, available = 0;
  dir_.GetDriveSize(total, free, available);
  // Sizes are in bytes: 1000 blocks of 4096 make 4,096,000. The free space is not compared
  // exactly, since other programs may change it between the two calls.
  EXPECT_EQ(total, expected.f_blocks * expected.f_frsize);
  EXPECT_GT(available, 0u);
  EXPECT_LE(free, total);

  posix_dir missing(Path("missing"));
  missing.GetDriveSize(total, free, available);
  // A failure sets all three numbers to zero instead of leaving those of the call before.
  EXPECT_EQ(total + free + available, 0u);
  EXPECT_EQ(TakeCodes(missing), (Codes{0x40011, kSystemError}));
}

TEST_F(PosixDir, SetsTheTimesOfAnEntry) {
  WriteFile(Path("f"), "");
  // Times are in milliseconds, so 5'250 gives 5 seconds and 250'000'000 nanoseconds. The first is
  // the modification time and the third the access time.
  SetEntryTimesRequest request{{}, u"f", {5'250, 7'000, 9'000}};
  EXPECT_EQ(CodesOf(SendRequest(dir_, request)), Codes{});
  EXPECT_EQ(Status("f").st_mtim.tv_sec, 5);
  EXPECT_EQ(Status("f").st_mtim.tv_nsec, 250'000'000);
  EXPECT_EQ(Status("f").st_atim.tv_sec, 9);

  request.name = u"missing";
  EXPECT_EQ(CodesOf(SendRequest(dir_, request)), (Codes{0x40011, kSystemError}));
  request.name = u"\xD800";
  EXPECT_EQ(CodesOf(SendRequest(dir_, request)), Codes{0x40007});
}

TEST_F(PosixDir, FindsTheDeviceOfItsNearestExistingAncestor) {
  struct stat proc = {};
  ASSERT_EQ(stat("/proc", &proc), 0);
  // /proc/version is a file, so nothing can exist below it. The search climbs from d over new to
  // that file, which lies on the device of /proc, while the path reported stays the full one.
  posix_dir below_a_file("/proc/version/new/d");
  GetSystemPathRequest request;
  ASSERT_EQ(CodesOf(SendRequest(below_a_file, request)), Codes{});
  EXPECT_EQ(makedev(request.device_major, request.device_minor), proc.st_dev);
  EXPECT_EQ(Common::String(request.path), u"/proc/version/new/d/");

  // A link to itself cannot be resolved, which differs from being missing: the search gives up
  // instead of climbing to the parent.
  fs::create_symlink("loop", Path("loop"));
  posix_dir loop(Path("loop"));
  EXPECT_EQ(CodesOf(SendRequest(loop, request)), Codes{0x4000E});
}

TEST_F(PosixDir, NamesItsFileSystem) {
  // The field starts out longer than the expected name, so leftovers would show if the result were
  // not terminated.
  GetFileSystemTypeRequest request{{}, u"XXXXXXXXX"};
  posix_dir proc("/proc");
  EXPECT_EQ(CodesOf(SendRequest(proc, request)), Codes{});
  EXPECT_EQ(Common::String(request.name), u"PROCFS");

  posix_dir missing(Path("missing"));
  EXPECT_EQ(CodesOf(SendRequest(missing, request)), (Codes{0x40011, kSystemError}));
  // ext3 and ext4 use the same number, so they get this name too. An unknown number gives an empty
  // text.
  EXPECT_STREQ(FileSystemTypeName(0xEF53), "ext2");
  EXPECT_STREQ(FileSystemTypeName(0x9123683E), "btrfs");
  EXPECT_STREQ(FileSystemTypeName(1), "");
}

}  // namespace
}  // namespace Testing
