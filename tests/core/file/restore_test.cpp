#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/magic.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/file/backup_fixture.h"
#include "support/allocations.h"
#include "support/trace_recorder.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Codes = std::vector<Common::ErrorCode>;
using Decision = BackupCallback::Decision;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
const Chunk kDirectory{1, U32(0x10)};

Chunk Type(std::uint32_t type, std::uint32_t mode = 0600, const std::string& details = {},
           std::uint32_t owner = geteuid(), std::uint32_t group = getegid()) {
  return {6, U32(20 + details.size()) + U32(type) + U32(owner) + U32(group) + U32(mode) + details};
}

Chunk Link(const std::string& target) {
  std::string details = U16(target.size());
  for (const char c : target) details += U16(c);
  return Type(5, 0777, details + U16(0));
}

Chunk Attribute(const std::string& name, const std::string& value) {
  return {7, U16(name.size() + 1) + U64(value.size()) + name + '\0' + value};
}

std::string WindowsHeader(std::uint32_t id, std::uint64_t size, std::uint32_t name_size = 0) {
  return U32(id) + U32(0) + U64(size) + U32(name_size);
}

std::string WindowsData(const std::string& data) { return WindowsHeader(1, data.size()) + data; }

std::string WindowsSparse(std::uint64_t offset, const std::string& data) {
  return WindowsHeader(9, 8 + data.size()) + U64(offset) + data;
}

std::map<std::string, std::string> AttributesOf(const fs::path& path) {
  std::map<std::string, std::string> attributes;
  std::array<char, 4096> names{};
  std::array<char, 4096> value{};
  llistxattr(path.c_str(), names.data(), names.size());
  for (const char* name = names.data(); *name; name += std::strlen(name) + 1) {
    attributes[name].assign(value.data(), lgetxattr(path.c_str(), name, &value, value.size()));
  }
  return attributes;
}

// All that a restore brings back of each entry below `root`.
std::map<fs::path, std::string> Survey(const fs::path& root) {
  std::map<fs::path, std::string> entries;
  for (const fs::path& path : fs::recursive_directory_iterator(root)) {
    const struct stat status = Status(path);
    std::ostringstream out;
    out << std::oct << status.st_mode << std::dec << ' ' << status.st_uid << ':' << status.st_gid
        << " device " << status.st_rdev;
    if (S_ISLNK(status.st_mode)) {
      out << " to " << fs::read_symlink(path);
    } else if (!S_ISDIR(status.st_mode)) {
      out << " at " << status.st_mtim.tv_sec << '.' << status.st_mtim.tv_nsec / 1'000'000;
    }
    if (S_ISREG(status.st_mode)) {
      out << " contents " << status.st_size << '#' << std::hash<std::string>()(ReadFile(path))
          << testing::PrintToString(AttributesOf(path));
    }
    entries[path.lexically_relative(root)] = out.str();
  }
  return entries;
}

constexpr std::uint32_t kNobody = 65534;

// An access ACL as the kernel stores it: version 2, then a tag, permissions and an id for each
// entry. It gives the owner rw-, the owning group `group`, nobody `nobody` within `mask`, and
// others nothing.
std::string AccessAcl(std::uint16_t group, std::uint16_t nobody, std::uint16_t mask) {
  const auto entry = [](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
    return U16(tag) + U16(permissions) + U32(id);
  };
  return U32(2) + entry(0x01, 6, kUnknown) + entry(0x02, nobody, kNobody) +
         entry(0x04, group, kUnknown) + entry(0x10, mask, kUnknown) + entry(0x20, 0, kUnknown);
}

struct OwnerRefusingDir : posix_dir {
  using posix_dir::posix_dir;
  void SetFileOwner(int, const char16_t*, std::uint32_t, std::uint32_t) override {
    SetError(refusal);
  }
  Common::Error refusal = MakeError(0x40014);
};

class Restoring : public BackupFixture {
 protected:
  // The causes of "error while recovering", or nothing for success.
  static Codes CausesOf(const Common::Error& error) {
    if (!error) return {};
    EXPECT_EQ(error.Code(), 0x4001AU);
    Codes causes = CodesOf(error.SubError());
    std::erase(causes, Common::Errors::OperatingSystem);
    return causes;
  }

  Codes RestoreFrom(Chunks chunks, const char16_t* name = u"entry", std::uint32_t flags = 0) {
    MemoryChunkStream stream(std::move(chunks));
    return CausesOf(Restore(dir_, name, {&stream, &callback_, flags}));
  }

  mode_t Mode() const { return Status(entry_).st_mode; }

  // Every kind of read that a restore makes.
  const Chunks full_stream_ = {
      {1, U32(0)},
      {2, WindowsData(Pattern(20'000)) + WindowsHeader(3, 1) + "x" + WindowsSparse(30'000, "y")},
      {4, Pattern(20'000)},
      {5, U64(1000) + U64(0)},
      Type(0, 0600, "more"),
      {7, ""},
      {10, U32(1)},
  };
};

void CopyTree(rio_dir& from, rio_dir& to) {
  for (const auto entry = Own(from.GetIterator()); !entry->HasError(); entry->Next()) {
    MemoryChunkStream stream;
    EXPECT_FALSE(BackUp(from, entry->GetName(), {&stream}));
    EXPECT_FALSE(Restore(to, entry->GetName(), {&stream}));
    if (entry->GetType() == EntryKind::Directory) {
      CopyTree(*Own(from.OpenDir(entry.get())), *Own(to.OpenDir(entry->GetName())));
    }
  }
}

TEST_F(Restoring, BringsBackARealTree) {
  const fs::path source = scratch_ / "source";
  WriteFile(source / "empty", "");
  WriteFile(source / "sub/large", Pattern(1'000'000));
  WriteFile(source / "sub/deeper/sparse", "start");
  fs::resize_file(source / "sub/deeper/sparse", 3'000'000);
  WriteFile(source / "odd \xFF\n\\\xC3\xA9\xEF\xA2\x80", "name");
  fs::create_symlink("../missing \xFE", source / "sub/dangling");
  fs::create_symlink("sub", source / "link");
  ASSERT_EQ(mkfifo((source / "fifo").c_str(), 0640), 0);
  ASSERT_EQ(mknod((source / "socket").c_str(), S_IFSOCK | 0600, 0), 0);
  // Those that need root are left out without it. The device is the null device.
  std::ignore = mknod((source / "device").c_str(), S_IFCHR | 0620, makedev(1, 3));

  std::uint32_t number = 1000;
  for (const fs::path& path : fs::recursive_directory_iterator(source)) {
    ++number;
    std::ignore = lchown(path.c_str(), number, number + 100);
    SetModificationTime(path, {number * 1'000'000L, number * 500'000L});
  }
  chmod((source / "sub").c_str(), 02750);
  chmod((source / "sub/large").c_str(), 06711);
  SetAttribute(source / "empty", "user.empty", "");
  SetAttribute(source / "empty", "user.\xFF", Pattern(1000));
  chmod((source / "empty").c_str(), 0400);

  posix_dir from(source);
  CopyTree(from, dir_);
  EXPECT_EQ(Survey(inside_), Survey(source));
}

TEST_F(Restoring, KeepsAFileCapabilityThroughTheChangeOfOwner) {
  const std::string net_bind_service = U32(0x02000001) + U32(1 << 10) + U32(0) + U64(0);
  WriteFile(scratch_ / "source/entry", "program");
  if (!SetAttribute(scratch_ / "source/entry", "security.capability", net_bind_service)) {
    GTEST_SKIP() << "file capabilities need root";
  }
  posix_dir from(scratch_ / "source");
  CopyTree(from, dir_);
  EXPECT_EQ(AttributesOf(entry_)["security.capability"], net_bind_service);

  EXPECT_THAT(RestoreFrom({Type(0), Attribute("security.capability", "junk")}),
              ElementsAre(0x40003));
  EXPECT_EQ(AttributesOf(entry_)["security.capability"], net_bind_service);
  EXPECT_EQ(std::distance(fs::directory_iterator(inside_), {}), 1);
}

TEST_F(Restoring, CreatesWhatTheFirstTellingChunkReveals) {
  const struct {
    Chunks chunks;
    mode_t type;
  } cases[] = {
      {{}, S_IFREG},
      {{{8, "skipped"}, {200, ""}, Type(6), {3, "skipped"}}, S_IFREG},
      {{kDirectory, {4, "skipped"}, Attribute("user.a", "skipped"), {10, U32(1)}}, S_IFDIR},
      {{Type(3), {2, "skipped"}, Type(3)}, S_IFIFO},
      {{Link("target"), {4, "skipped"}, {5, U64(1) + U64(0)}}, S_IFLNK},
  };
  for (const auto& [chunks, type] : cases) {
    EXPECT_THAT(RestoreFrom(chunks), IsEmpty());
    EXPECT_EQ(Mode() & S_IFMT, type);
    EXPECT_EQ(fs::remove_all(entry_), 1U);
    EXPECT_TRUE(fs::is_empty(inside_));
  }

  // A type record of an unknown type makes a file, unless something was made already.
  const struct {
    Chunks chunks;
    mode_t mode;
  } unknown[] = {
      {{Type(77, 0640)}, S_IFREG | 0640},
      {{Type(77, 0640), {3, "skipped"}}, S_IFREG | 0640},
      {{kDirectory, Type(77, 0750)}, S_IFDIR | 0750},
  };
  for (const auto& [chunks, mode] : unknown) {
    SCOPED_TRACE(testing::PrintToString(chunks));
    const TraceRecorder traces;
    EXPECT_THAT(RestoreFrom(chunks), IsEmpty());
    EXPECT_EQ(Mode(), mode);
    EXPECT_THAT(traces.Assertions(),
                ElementsAre("!\"What type is it? You shall create this item.\""));
    fs::remove(entry_);
  }
}

TEST_F(Restoring, SetsBothTimesUnlessAskedNotTo) {
  EXPECT_THAT(RestoreFrom({{5, U64(0) + U64(7500)}}), IsEmpty());
  EXPECT_EQ(Status(entry_).st_mtim.tv_sec, 7);
  EXPECT_EQ(Status(entry_).st_atim.tv_nsec, 500'000'000);

  EXPECT_THAT(RestoreFrom({{5, U64(7500) + U64(0)}}, u"entry", 2), IsEmpty());
  EXPECT_GT(Status(entry_).st_mtim.tv_sec, 7);
}

TEST_F(Restoring, WritesTheDataOfAWindowsStreamAndLeavesItsHoles) {
  const std::string named = WindowsHeader(1, 20'000, 4) + "name" + Pattern(20'000);
  EXPECT_THAT(RestoreFrom({{2, WindowsData("0123456789") + named + WindowsSparse(100, "")}}),
              IsEmpty());
  EXPECT_EQ(ReadFile(entry_), "0123456789" + std::string(90, '\0'));

  constexpr std::size_t kFar = 10'000'000;
  const std::string records = WindowsSparse(5, "") + WindowsSparse(kFar, Pattern(20'000));
  EXPECT_THAT(RestoreFrom({{2, records}}), IsEmpty());
  EXPECT_TRUE(ReadFile(entry_) == std::string(kFar, '\0') + Pattern(20'000));
  EXPECT_LT(Status(entry_).st_blocks, 1000);
  EXPECT_THAT(callback_.progress, ElementsAre(10, 16'384, 3'616));
}

TEST_F(Restoring, RefusesAMalformedStreamAndLeavesNothing) {
  constexpr std::uint64_t kMax = ~0ULL;
  const Chunk data{4, "data"};
  const std::string rest_of_link = U32(5) + U32(0) + U32(0) + U32(0777);
  const struct {
    Chunks chunks;
    Common::ErrorCode code;
  } cases[] = {
      {{{1, "123"}}, 0x40002},
      {{data, {5, U64(1)}}, 0x40002},
      {{data, {10, ""}}, 0x40002},
      {{{3, ""}}, 0x4000E},
      // Type records.
      {{data, {6, U32(20)}}, 0x40002},
      {{{6, U32(19) + U32(0) + U32(0) + U32(0) + U32(0600)}}, 0x4000D},
      {{{6, U32(131'094) + rest_of_link}}, 0x40002},
      {{{6, U32(131'095) + rest_of_link}}, 0x4000D},
      {{{6, U32(kUnknown) + rest_of_link}}, 0x4000D},
      {{Type(1)}, 0x4000D},
      {{Type(2, 0600, "1234567")}, 0x4000D},
      {{Type(5)}, 0x4000D},
      {{Type(5, 0777, U16(1) + U16('a') + '\0')}, 0x4000D},
      {{data, Type(128)}, 0x4000D},
      {{data, kDirectory}, 0x4000D},
      {{Link("target"), Type(0)}, 0x4000D},
      {{Type(3), Type(4)}, 0x4000D},
      // Extended attributes.
      {{data, {7, "123456789"}}, 0x40002},
      {{data, {7, U16(7) + U64(65'536) + "user.a"s + '\0'}}, 0x40002},
      {{data, {7, U16(7) + U64(65'537)}}, 0x4000D},
      {{data, {7, U16(7) + U64(kMax)}}, 0x4000D},
      {{data, Attribute("unknown.namespace", "x")}, 0x4000E},
      // Windows streams.
      {{{2, "short"}}, 0x40002},
      {{{2, WindowsHeader(1, 5) + "1234"}}, 0x40002},
      {{{2, WindowsHeader(3, kMax / 2, kUnknown)}}, 0x40002},
      {{{2, WindowsHeader(3, kMax, 1)}}, 0x4000D},
      {{{2, WindowsHeader(1, kMax / 2 + 1)}}, 0x4000D},
      {{{2, WindowsHeader(9, 7) + U64(0)}}, 0x4000D},
      {{{2, WindowsData("12345") + WindowsSparse(4, "x")}}, 0x4000D},
      {{{2, WindowsSparse(kMax / 2, "x")}}, 0x4000D},
      {{{2, WindowsSparse(kMax, "x")}}, 0x4000D},
  };
  for (const auto& [chunks, code] : cases) {
    SCOPED_TRACE(testing::PrintToString(chunks));
    const AllocationWatch watch;
    EXPECT_THAT(RestoreFrom(chunks), ElementsAre(code));
    EXPECT_LT(watch.Largest(), 140'000U);
    EXPECT_TRUE(fs::is_empty(inside_));
  }

  EXPECT_THAT(RestoreFrom({kDirectory, Type(0)}), ElementsAre(0x4000D));
  EXPECT_TRUE(fs::is_directory(entry_));
}

TEST_F(Restoring, FailsWithTheStreamAtEveryCallAndLeavesNothing) {
  Chunks chunks = full_stream_;
  if (SetAttribute(inside_, "user.a", "")) chunks.push_back(Attribute("user.a", "value"));
  MemoryChunkStream intact(chunks);
  intact.error_at_end = MakeError(0x40002);
  ASSERT_FALSE(Restore(dir_, u"entry", {&intact}));
  fs::remove(entry_);

  for (std::size_t call = 0; call < intact.calls; ++call) {
    MemoryChunkStream stream(chunks);
    stream.failing_call = call;
    EXPECT_THAT(CausesOf(Restore(dir_, u"entry", {&stream})), ElementsAre(kStreamFailure)) << call;
    EXPECT_TRUE(fs::is_empty(inside_)) << call;
  }
  EXPECT_THAT(CausesOf(Restore(dir_, u"entry", {})), ElementsAre(0x40001));
}

TEST_F(Restoring, StopsAtEveryCheckForCancellationAndLeavesNothing) {
  ASSERT_THAT(RestoreFrom(full_stream_), IsEmpty());
  fs::remove(entry_);
  // Before each of 7 chunks and the end; twice for 5 blocks; at the skipped block and at the end of
  // the plain data.
  const std::size_t checks = callback_.checks;
  ASSERT_EQ(checks, 8U + 10 + 2);

  for (std::size_t check = 0; check < checks; ++check) {
    callback_.checks = 0;
    callback_.cancelling_check = check;
    EXPECT_THAT(RestoreFrom(full_stream_), ElementsAre(0x4000F)) << check;
    EXPECT_TRUE(fs::is_empty(inside_)) << check;
  }
}

TEST_F(Restoring, FailsAtEveryAllocationAndLeavesNothing) {
  for (std::size_t successes = 0;; ++successes) {
    MemoryChunkStream stream(full_stream_);
    posix_dir dir(inside_);
    const AllocationWatch watch(successes, 1);
    const Common::Error error = Restore(dir, u"entry", {&stream});
    if (watch.Count() <= successes) break;
    EXPECT_EQ(fs::exists(entry_), !error) << successes;
    EXPECT_TRUE(error || Mode() == (S_IFREG | 0600U)) << successes;
    fs::remove(entry_);
    EXPECT_TRUE(fs::is_empty(inside_)) << successes;
  }
}

TEST_F(Restoring, NeedsNoMemoryForTheContents) {
  MemoryChunkStream stream({{4, Pattern(1'000'000)}, {2, WindowsData(Pattern(1'000'000))}});
  const AllocationWatch watch;
  EXPECT_FALSE(Restore(dir_, u"entry", {&stream}));
  EXPECT_LT(watch.Largest(), 20'000U);
  EXPECT_LT(watch.Count(), 100U);
}

TEST_F(Restoring, KeepsAFileClosedWhenItsOwnerCannotBeSet) {
  OwnerRefusingDir dir(inside_);
  const auto run = [&](BackupCallback* callback) {
    fs::remove(entry_);
    MemoryChunkStream stream({Type(0, 06700)});
    return CausesOf(Restore(dir, u"entry", {&stream, callback}));
  };

  EXPECT_THAT(run(nullptr), IsEmpty());
  EXPECT_EQ(Mode(), S_IFREG | 0700U);

  callback_.decision = Decision::Ignore;
  EXPECT_THAT(run(&callback_), IsEmpty());
  EXPECT_EQ(Mode(), S_IFREG | 0700U);
  EXPECT_THAT(callback_.questions, ElementsAre(Pair(Codes{0x40023, 0x40014}, entry_.string())));

  const TraceRecorder traces;
  for (const int decision : {0, 1, 3}) {
    callback_.decision = static_cast<Decision>(decision);
    EXPECT_THAT(run(&callback_), ElementsAre(0x40014));
    EXPECT_TRUE(fs::is_empty(inside_));
  }
  EXPECT_THAT(traces.Assertions(), ElementsAre("false"));

  dir.refusal = MakeError(0x4000E);
  EXPECT_THAT(run(&callback_), IsEmpty());
  EXPECT_EQ(Mode(), S_IFREG | 0700U);
}

// No POSIX entry keeps name flags, so this directory keeps those that it is asked to set.
TEST_F(Restoring, SetsTheNameFlagsOnlyOnceTheOwnerAndModeAreSet) {
  struct FlagKeepingDir : posix_dir {
    using posix_dir::posix_dir;
    void IOCTL(IoctlRequest& request) override {
      if (request.code == SetEntryNameFlagsRequest::kCode) {
        flags.push_back(static_cast<SetEntryNameFlagsRequest&>(request).value);
      }
      posix_dir::IOCTL(request);
    }
    void SetFileOwner(int descriptor, const char16_t* name, std::uint32_t uid,
                      std::uint32_t gid) override {
      if (refused) return SetError(MakeError(0x40014));
      posix_dir::SetFileOwner(descriptor, name, uid, gid);
    }
    std::vector<std::uint64_t> flags;
    bool refused = false;
  } dir(inside_);

  const struct {
    Chunks chunks;
    bool refused;
    std::vector<std::uint64_t> flags;
  } cases[] = {
      {{{10, U32(5)}, Type(3)}, false, {5}},
      {{Type(3, kUnknown), {10, U32(6)}}, false, {6}},
      {{Type(3)}, false, {}},
      {{{10, U32(5)}, Type(3)}, true, {}},
  };
  callback_.decision = Decision::Ignore;
  for (const auto& [chunks, refused, flags] : cases) {
    SCOPED_TRACE(testing::PrintToString(chunks));
    dir.flags.clear();
    dir.refused = refused;
    MemoryChunkStream stream(chunks);
    EXPECT_THAT(CausesOf(Restore(dir, u"entry", {&stream, &callback_})), IsEmpty());
    EXPECT_EQ(dir.flags, flags);
    EXPECT_EQ(Mode() & S_IFMT, S_IFIFO);
    fs::remove(entry_);
  }
}

TEST_F(Restoring, GrantsNothingForAnUnknownModeOrOwner) {
  EXPECT_THAT(RestoreFrom({Type(3, kUnknown)}), IsEmpty());
  EXPECT_EQ(Mode(), S_IFIFO | 0600U);
  fs::remove(entry_);

  EXPECT_THAT(RestoreFrom({{6, U32(20) + U32(0) + U32(kUnknown) + U32(kUnknown) + U32(06755)}}),
              IsEmpty());
  EXPECT_EQ(Mode(), S_IFREG | 0755U);
}

TEST_F(Restoring, NeverLeavesItsDirectoryOrReplacesAnotherKind) {
  WriteFile(scratch_ / "outside/file", "precious");
  ASSERT_THAT(RestoreFrom({Link("../outside")}, u"to_dir"), IsEmpty());
  ASSERT_THAT(RestoreFrom({Link("../outside/file")}, u"to_file"), IsEmpty());
  ASSERT_THAT(RestoreFrom({Link("../outside/new")}, u"dangling"), IsEmpty());
  ASSERT_THAT(RestoreFrom({Type(3)}, u"fifo"), IsEmpty());
  ASSERT_THAT(RestoreFrom({kDirectory}, u"sub"), IsEmpty());
  ASSERT_THAT(RestoreFrom({Link("..")}, u"sub/up"), IsEmpty());
  // The null device, or a socket for those who may not make one.
  if (!RestoreFrom({Type(1, 0600, U32(1) + U32(3))}, u"node").empty()) {
    ASSERT_THAT(RestoreFrom({Type(4)}, u"node"), IsEmpty());
  }
  const auto before = Survey(scratch_.Path());

  const struct {
    Common::String name;
    Common::ErrorCode code;
  } cases[] = {
      {(scratch_ / "outside/file").u16string(), 0x40007},
      {u"..", 0x40007},
      {u"../outside/file", 0x40007},
      {u"sub/.//../../inside/new", 0x40007},
      {u"to_dir/file", 0x40007},
      {u"sub/up/new", 0x40007},
      {u"to_file/new", 0x40007},
      {u"dangling/missing/new", 0x40007},
      {u"to_dir", 0x40013},
      {u"to_dir/", 0x40013},
      {u"to_dir/.", 0x40013},
      {u"to_file", 0x40013},
      {u"sub/../dangling", 0x40013},
      {u"fifo", 0x40013},
      {u"node", 0x40013},
  };
  const Chunks streams[] = {{{4, "data"}}, {Type(128, 0777)}, {Link("x")}, {Type(3)}};
  for (const auto& [name, code] : cases) {
    for (const Chunks& chunks : streams) {
      SCOPED_TRACE(Common::ToUtf8(name) + testing::PrintToString(chunks));
      EXPECT_THAT(RestoreFrom(chunks, name.c_str()), ElementsAre(code));
      ASSERT_EQ(Survey(scratch_.Path()), before);
    }
  }
}

TEST_F(Restoring, AppliesNothingThroughALinkOfTheSameStream) {
  WriteFile(scratch_ / "outside/dir/file", "precious");
  const auto before = Survey(scratch_ / "outside");
  const Chunks followers[] = {
      {{4, "data"}, {2, WindowsData("data")}, Attribute("user.a", "x"), {5, U64(1) + U64(1)}},
      {{6, U32(20) + U32(77) + U32(1234) + U32(1234) + U32(06777)}},
      {Type(0, 0777), {4, "data"}},
      {Type(128, 0777)},
      {kDirectory},
  };
  callback_.decision = Decision::Ignore;
  for (const char* target : {"../outside/dir", "../outside/dir/file", "../outside/new"}) {
    for (Chunks chunks : followers) {
      chunks.insert(chunks.begin(), Link(target));
      RestoreFrom(chunks);
      ASSERT_EQ(Survey(scratch_ / "outside"), before) << target << testing::PrintToString(chunks);
      fs::remove(entry_);
    }
  }
}

// Copying and asking take long enough for anyone who may write to the directory to do this.
TEST_F(Restoring, NoticesAParentThatBecomesALinkMeanwhile) {
  struct Intruder : BackupCallback {
    void ReportProgress(std::uint64_t) override {
      if (while_copying) Intrude();
    }
    bool IsCancelled() override { return false; }
    Decision AskDecision(const Common::Error&, const Common::String&) override {
      Intrude();
      return Decision::Ignore;
    }
    void Intrude() const {
      fs::remove_all(parent);
      fs::create_symlink("../outside", parent);
    }
    fs::path parent;
    bool while_copying = false;
  } intruder;
  intruder.parent = inside_ / "sub";
  posix_dir parent(intruder.parent);
  OwnerRefusingDir refusing(inside_);

  const struct {
    posix_dir& dir;
    const char16_t* name;
    bool while_copying;
    Chunk last;
    Common::ErrorCode code;
  } cases[] = {
      {dir_, u"sub/file", true, Type(0, 0777), 0x40007},
      {dir_, u"sub/file", true, {5, "short"}, 0x40002},
      {parent, u"file", true, Type(0, 0777), 0x40007},
      {parent, u"file", true, {5, "short"}, 0x40002},
      {refusing, u"sub/file", false, Type(0, 0777), 0x40007},
  };
  for (const auto& [dir, name, while_copying, last, code] : cases) {
    WriteFile(scratch_ / "outside/file", "precious");
    chmod((scratch_ / "outside/file").c_str(), 0600);
    const auto before = Survey(scratch_ / "outside");
    fs::create_directory(intruder.parent);
    intruder.while_copying = while_copying;

    MemoryChunkStream stream({{4, "data"}, last});
    EXPECT_THAT(CausesOf(Restore(dir, name, {&stream, &intruder})), ElementsAre(code));
    EXPECT_EQ(Survey(scratch_ / "outside"), before);
    fs::remove(intruder.parent);
  }
}

TEST_F(Restoring, RemovesOnlyItsOwnFileWhenCreatingFails) {
  struct LocklessDir : posix_dir {
    using posix_dir::posix_dir;
    posix_file* Open(const char* path, int flags, bool, mode_t mode) override {
      delete posix_dir::Open(path, flags & ~O_TRUNC, kShared, mode);
      SetError(MakeError(0x40014));
      return nullptr;
    }
  } dir(inside_);
  const auto run = [&] {
    MemoryChunkStream stream;
    EXPECT_THAT(CausesOf(Restore(dir, u"entry", {&stream})), ElementsAre(0x40014));
  };

  run();
  EXPECT_TRUE(fs::is_empty(inside_));

  WriteFile(entry_, "old");
  run();
  EXPECT_EQ(ReadFile(entry_), "old");

  fs::create_hard_link(entry_, scratch_ / "other");
  run();
  EXPECT_EQ(ReadFile(entry_), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(inside_), {}), 1);
}

TEST_F(Restoring, SkipsAnOptionalAttributeThatIsNotSupported) {
  // A pipe keeps no attributes.
  struct BareDir : posix_dir {
    using posix_dir::posix_dir;
    posix_file* Open(const char*, int, bool shared, mode_t) override {
      int ends[2] = {-1, -1};
      EXPECT_EQ(pipe(ends), 0);
      close(ends[0]);
      return new posix_file(ends[1], shared);
    }
  } dir(inside_);
  const auto run = [&](const char* name) {
    MemoryChunkStream stream({Type(0), Attribute(name, "x"), {5, "short"}});
    return CausesOf(Restore(dir, u"entry", {&stream}));
  };
  if (run("trusted.other") != Codes{0x4000E}) GTEST_SKIP() << "these attributes need root";
  EXPECT_THAT(run("trusted.pfcache"), ElementsAre(0x40002));  // It got as far as the short chunk.
}

// Any user may put these on a file of their own.
class RestoringOverAFile : public Restoring {
 protected:
  void SetUp() override {
    WriteFile(entry_, "old contents");
    ASSERT_EQ(chmod(entry_.c_str(), 0640), 0);
    if (!SetAttribute(entry_, "user.old", "kept")) GTEST_SKIP() << "no extended attributes here";
    if (!SetAttribute(entry_, "system.posix_acl_access", AccessAcl(4, 4, 4))) {
      GTEST_SKIP() << "no ACLs here";
    }
    fs::create_hard_link(entry_, scratch_ / "other");
    SetModificationTime(entry_, {1'000'000, 0});
  }
};

TEST_F(RestoringOverAFile, KeepsOnlyWhatTheStreamHoldsAndLeavesTheOtherNames) {
  const auto other_before = Survey(scratch_.Path()).at("other");
  const ino_t old_inode = Status(entry_).st_ino;

  EXPECT_THAT(RestoreFrom({kDirectory}), ElementsAre(0x40013));
  EXPECT_THAT(RestoreFrom({Type(0, 0640), {4, "new"}, Attribute("user.new", "x")}), IsEmpty());
  EXPECT_EQ(ReadFile(entry_), "new");
  EXPECT_EQ(Mode(), S_IFREG | 0640U);
  EXPECT_THAT(AttributesOf(entry_), ElementsAre(Pair("user.new", "x")));
  EXPECT_NE(Status(entry_).st_ino, old_inode);
  EXPECT_EQ(Survey(scratch_.Path()).at("other"), other_before);

  const std::string acl = AccessAcl(4, 4, 4);
  EXPECT_THAT(RestoreFrom({{4, "newer"}, Attribute("system.posix_acl_access", acl), Type(0, 0640)}),
              IsEmpty());
  EXPECT_EQ(ReadFile(entry_), "newer");
  EXPECT_THAT(AttributesOf(entry_), ElementsAre(Pair("system.posix_acl_access", acl)));
  EXPECT_EQ(Survey(scratch_.Path()).at("other"), other_before);
  EXPECT_EQ(std::distance(fs::directory_iterator(inside_), {}), 1);
}

TEST_F(RestoringOverAFile, LeavesItAsItWasWhenTheRestoreFails) {
  // Its files refuse every write.
  struct ReadOnlyDir : posix_dir {
    using posix_dir::posix_dir;
    posix_file* Open(const char* path, int flags, bool shared, mode_t mode) override {
      return posix_dir::Open(path, (flags & ~O_ACCMODE) | O_RDONLY, shared, mode);
    }
  } read_only(inside_);
  OwnerRefusingDir refusing(inside_);
  const auto before = Survey(scratch_.Path());
  const ino_t inode = Status(entry_).st_ino;

  const Chunk data{4, Pattern(40'000)};
  const struct {
    posix_dir& dir;
    Chunks chunks;
    Common::ErrorCode code;
  } cases[] = {
      {dir_, {data, {5, "short"}}, 0x40002},
      {dir_, {Type(0), data, {7, "123456789"}}, 0x40002},
      {dir_, {data, Type(128)}, 0x4000D},
      {dir_, {data, Attribute("unknown.namespace", "x")}, 0x4000E},
      {read_only, {data}, 0x40003},
      {refusing, {data, Type(0)}, 0x40014},
  };
  for (const auto& [dir, chunks, code] : cases) {
    SCOPED_TRACE(testing::PrintToString(chunks).substr(0, 200));
    MemoryChunkStream stream(chunks);
    EXPECT_THAT(CausesOf(Restore(dir, u"entry", {&stream, &callback_})), Contains(code));
    ASSERT_EQ(Survey(scratch_.Path()), before);
    EXPECT_EQ(Status(entry_).st_ino, inode);
  }

  const Chunks chunks = {Type(0), data, Attribute("user.new", "x"), {5, U64(1000) + U64(0)}};
  MemoryChunkStream intact(chunks);
  ASSERT_FALSE(Restore(dir_, u"counted", {&intact}));
  fs::remove(inside_ / "counted");
  for (std::size_t call = 0; call < intact.calls; ++call) {
    MemoryChunkStream stream(chunks);
    stream.failing_call = call;
    EXPECT_THAT(CausesOf(Restore(dir_, u"entry", {&stream})), ElementsAre(kStreamFailure)) << call;
    ASSERT_EQ(Survey(scratch_.Path()), before) << call;
  }
}

TEST_F(RestoringOverAFile, WritesTheFileForItsOwnerAloneUntilItGetsItsMode) {
  // Looks at the directory while the data is written.
  struct Watcher : BackupCallback {
    void ReportProgress(std::uint64_t) override {
      for (const fs::path& path : fs::directory_iterator(inside)) {
        if (path != entry) modes.push_back(Status(path).st_mode);
      }
      if (fs::exists(entry)) sizes.push_back(fs::file_size(entry));
    }
    bool IsCancelled() override { return false; }
    Decision AskDecision(const Common::Error&, const Common::String&) override {
      return Decision::Abort;
    }
    fs::path inside, entry;
    std::vector<mode_t> modes;
    std::vector<std::uintmax_t> sizes;
  } watcher;
  watcher.inside = inside_;
  watcher.entry = entry_;

  const Chunk data{4, Pattern(40'000)};
  const Chunk unknown_mode{6, U32(20) + U32(0) + U32(geteuid()) + U32(getegid()) + U32(kUnknown)};
  constexpr mode_t kNone = 0;
  const struct {
    Chunks chunks;
    mode_t existing, mask, mode;
  } cases[] = {
      // Without a mode in the stream, a new file gets what a new file gets, and one that replaces
      // another that file's permissions.
      {{data}, kNone, 022, 0644},
      {{data}, kNone, 027, 0640},
      {{data}, kNone, 0, 0644},
      {{unknown_mode, data}, kNone, 077, 0600},
      {{data}, 0600, 022, 0600},
      {{unknown_mode, data}, 06755, 077, 0755},
      {{data, Type(0, 0666)}, 0600, 022, 0666},
      {{Type(0, 0604), data}, kNone, 077, 0604},
  };
  for (const auto& [chunks, existing, mask, mode] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::tuple(existing, mask)));
    fs::remove(entry_);
    if (existing != kNone) {
      WriteFile(entry_, "old");
      ASSERT_EQ(chmod(entry_.c_str(), existing), 0);
    }
    watcher.modes.clear();
    watcher.sizes.clear();

    const mode_t previous = umask(mask);
    MemoryChunkStream stream(chunks);
    const Common::Error error = Restore(dir_, u"entry", {&stream, &watcher});
    umask(previous);
    EXPECT_FALSE(error) << error;
    EXPECT_THAT(watcher.modes, ElementsAre(S_IFREG | 0600, S_IFREG | 0600, S_IFREG | 0600));
    EXPECT_EQ(watcher.sizes, std::vector<std::uintmax_t>(existing == kNone ? 0 : 3, 3));
    EXPECT_EQ(Mode(), S_IFREG | mode);
    EXPECT_EQ(std::distance(fs::directory_iterator(inside_), {}), 1);
  }
}

// With an ACL, the group bits of the mode are the mask, which may be wider than what the owning
// group has.
TEST_F(RestoringOverAFile, GrantsTheGroupOnlyWhatItsAclEntryAllowedWithinTheMask) {
  const struct {
    std::uint16_t group, nobody, mask;
    mode_t mode;
  } cases[] = {
      {4, 7, 7, 0640}, {7, 4, 4, 0640}, {6, 0, 5, 0640}, {6, 7, 7, 0660}, {0, 7, 7, 0600},
  };
  for (const auto& [group, nobody, mask, mode] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::tuple(group, nobody, mask)));
    ASSERT_TRUE(SetAttribute(entry_, "system.posix_acl_access", AccessAcl(group, nobody, mask)));
    ASSERT_THAT(RestoreFrom({{4, "new"}}), IsEmpty());
    EXPECT_EQ(Mode(), S_IFREG | mode);
  }
}

// Whoever may write to the directory can put anything in place of the file being written, up to
// the last moment that the restore lets anyone else run: the report of the last block.
TEST_F(Restoring, ChangesNothingThatTookTheNameOfItsFileMeanwhile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away, so the owner shows nothing";
  struct Swapper : BackupCallback {
    void ReportProgress(std::uint64_t size) override {
      if (size == kBackupBlockSize) return;
      for (const fs::path& path : fs::directory_iterator(inside)) {
        fs::remove(path);
        swap_in(path);
      }
    }
    bool IsCancelled() override { return false; }
    Decision AskDecision(const Common::Error&, const Common::String&) override {
      return Decision::Abort;
    }
    fs::path inside;
    std::function<void(const fs::path&)> swap_in;
  } swapper;
  swapper.inside = inside_;
  const fs::path outside = scratch_ / "outside/file";
  WriteFile(outside, "precious");
  ASSERT_EQ(chown(outside.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(outside.c_str(), 0600), 0);
  const auto before = Survey(outside.parent_path());

  const std::function<void(const fs::path&)> swaps[] = {
      [&](const fs::path& path) { fs::create_symlink(outside, path); },
      [&](const fs::path& path) { fs::create_hard_link(outside, path); },
  };
  for (const auto& swap_in : swaps) {
    swapper.swap_in = swap_in;
    MemoryChunkStream stream(
        {{4, Pattern(40'000)}, Type(0, 06777), Attribute("user.a", "x"), {5, U64(1000) + U64(0)}});
    EXPECT_THAT(CausesOf(Restore(dir_, u"entry", {&stream, &swapper})), ElementsAre(0x40007));
    EXPECT_EQ(Survey(outside.parent_path()), before);
    // What took the name is left to whoever put it there.
    ASSERT_EQ(std::distance(fs::directory_iterator(inside_), {}), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry_)));
    fs::remove(fs::directory_iterator(inside_)->path());
  }
}

// Whoever may write to the directory can swap an entry right after the last look that the restore
// takes at it before changing it. That is the check after all the data of every entry but a regular
// file; the private file of a regular one is first looked at after it was changed, before the
// rename.
TEST_F(Restoring, ChangesNothingThatTookTheNameRightAfterTheLastCheck) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away, so the owner shows nothing";
  struct SwappingDir : posix_dir {
    using posix_dir::posix_dir;
    i_dir::iterator* GetIterator(const char16_t* name) override {
      const fs::path path = GetPath(name);
      i_dir::iterator* const entry = posix_dir::GetIterator(name);
      if (!swapped && path.filename().string().starts_with(watched) &&
          fs::exists(fs::symlink_status(path))) {
        swapped = true;
        fs::remove_all(path);
        swap_in(path);
      }
      return entry;
    }
    using posix_dir::GetIterator;
    std::string watched;
    std::function<void(const fs::path&)> swap_in;
    bool swapped = false;
  } dir(inside_);
  const fs::path outside = scratch_ / "outside/file";
  WriteFile(outside, "precious");
  ASSERT_EQ(chown(outside.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(outside.c_str(), 0600), 0);
  SetModificationTime(outside, {1'000, 0});
  const auto before = Survey(outside.parent_path());

  const Chunk times{5, U64(7'000'000) + U64(0)};
  const struct {
    Chunks chunks;
    std::string watched;
    Codes causes;
  } cases[] = {
      {{{4, Pattern(40'000)}, Type(0, 06777), Attribute("user.a", "x"), times},
       ".restoring-",
       {0x40007}},
      {{Type(3, 06777), times}, "entry", {}},
      {{Type(128, 06777), times}, "entry", {}},
  };
  const std::function<void(const fs::path&)> swaps[] = {
      [&](const fs::path& path) { fs::create_symlink(outside, path); },
      [&](const fs::path& path) { fs::create_hard_link(outside, path); },
  };
  for (const auto& [chunks, watched, causes] : cases) {
    for (const auto& swap_in : swaps) {
      SCOPED_TRACE(testing::PrintToString(chunks).substr(0, 100));
      dir.watched = watched;
      dir.swap_in = swap_in;
      dir.swapped = false;
      MemoryChunkStream stream(chunks);
      EXPECT_EQ(CausesOf(Restore(dir, u"entry", {&stream})), causes);
      EXPECT_TRUE(dir.swapped);
      EXPECT_EQ(Survey(outside.parent_path()), before);
      // What took the name is left to whoever put it there.
      ASSERT_EQ(std::distance(fs::directory_iterator(inside_), {}), 1);
      EXPECT_TRUE(fs::equivalent(fs::directory_iterator(inside_)->path(), outside));
      fs::remove(fs::directory_iterator(inside_)->path());
    }
  }
}

// The rename is the one step by name that nothing can check beforehand.
TEST_F(Restoring, FailsWhenItsFileIsSwappedJustBeforeItTakesItsName) {
  struct SwappingDir : posix_dir {
    using posix_dir::posix_dir;
    void Rename(const char16_t* from, const char16_t* to) override {
      const std::string path = GetPath(from);
      fs::remove(path);
      fs::create_symlink("intruder", path);
      posix_dir::Rename(from, to);
    }
  } dir(inside_);
  MemoryChunkStream stream({{4, "data"}});
  EXPECT_THAT(CausesOf(Restore(dir, u"entry", {&stream})), ElementsAre(0x40007));
  EXPECT_EQ(fs::read_symlink(entry_), "intruder");
  EXPECT_EQ(std::distance(fs::directory_iterator(inside_), {}), 1);
}

// Whoever may write to the directory can take each name that the restore tries for its file.
TEST_F(Restoring, GivesUpWhenThePrivateNamesItTriesAreTaken) {
  struct CrowdedDir : posix_dir {
    using posix_dir::posix_dir;
    posix_file* Open(const char* path, int flags, bool shared, mode_t mode) override {
      // A restore that would try on and on finds a free name at last, and then succeeds.
      if (taken.size() < 100) {
        WriteFile(path, "taken");
        taken.emplace(path, "taken");
      }
      return posix_dir::Open(path, flags, shared, mode);
    }
    std::map<fs::path, std::string> taken;
  } dir(inside_);
  MemoryChunkStream stream({{4, "data"}});
  EXPECT_THAT(CausesOf(Restore(dir, u"entry", {&stream})), ElementsAre(0x40013));
  EXPECT_LT(dir.taken.size(), 100U);
  std::map<fs::path, std::string> left;
  for (const fs::path& path : fs::directory_iterator(inside_)) left.emplace(path, ReadFile(path));
  EXPECT_EQ(left, dir.taken);
}

// The file is known by what its descriptor says, not by what its name leads to right after it was
// made.
TEST_F(Restoring, FailsWhenItsFileIsSwappedRightAfterItWasMade) {
  struct SwappingDir : posix_dir {
    using posix_dir::posix_dir;
    i_dir::iterator* GetIterator(const char16_t* name) override {
      const std::string path = GetPath(name);
      if (!swapped && fs::path(path).filename().string().starts_with(".restoring-")) {
        swapped = path;
        fs::rename(path, fs::path(path).parent_path() / "moved");
        WriteFile(path, "intruder");
        intruder = Status(path);
      }
      return posix_dir::GetIterator(name);
    }
    using posix_dir::GetIterator;
    std::optional<fs::path> swapped;
    struct stat intruder {};
  } dir(inside_);
  MemoryChunkStream stream({{4, "data"}, Type(0, 0640)});
  EXPECT_THAT(CausesOf(Restore(dir, u"entry", {&stream})), ElementsAre(0x40007));
  ASSERT_TRUE(dir.swapped);
  EXPECT_EQ(ReadFile(*dir.swapped), "intruder");
  const struct stat after = Status(*dir.swapped);
  EXPECT_EQ(std::tuple(after.st_ino, after.st_mode, after.st_uid),
            std::tuple(dir.intruder.st_ino, dir.intruder.st_mode, dir.intruder.st_uid));
  EXPECT_FALSE(fs::exists(fs::symlink_status(entry_)));
}

TEST_F(RestoringOverAFile, ReplacesOnlyAFileThatTookTheNameMeanwhile) {
  struct Intruder : BackupCallback {
    void ReportProgress(std::uint64_t) override {
      fs::remove(entry);
      if (make) make(entry);
    }
    bool IsCancelled() override { return false; }
    Decision AskDecision(const Common::Error&, const Common::String&) override {
      return Decision::Abort;
    }
    fs::path entry;
    std::function<void(const fs::path&)> make;
  } intruder;
  intruder.entry = entry_;

  const struct {
    std::function<void(const fs::path&)> make;
    Codes causes;
    bool (*is_expected)(fs::file_status);
  } cases[] = {
      {[](const fs::path& path) { WriteFile(path, "intruder"); }, {}, fs::is_regular_file},
      {nullptr, {}, fs::is_regular_file},
      {[](const fs::path& path) { fs::create_symlink("other", path); }, {0x40013}, fs::is_symlink},
      {[](const fs::path& path) { fs::create_directory(path); }, {0x40013}, fs::is_directory},
  };
  for (const auto& [make, causes, is_expected] : cases) {
    intruder.make = make;
    MemoryChunkStream stream({{4, "new"}});
    EXPECT_EQ(CausesOf(Restore(dir_, u"entry", {&stream, &intruder})), causes);
    EXPECT_TRUE(is_expected(fs::symlink_status(entry_)));
    if (causes.empty()) {
      EXPECT_EQ(ReadFile(entry_), "new");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(inside_), {}), 1);
    fs::remove(entry_);
    WriteFile(entry_, "old");
  }
}

// What the tests below look at: how the restore ended, then the entry's kind, permissions, owner
// and modification time, which is "new" when it was not set.
std::string Outcome(const Codes& causes, const fs::path& path) {
  std::ostringstream out;
  out << std::hex;
  if (causes.empty()) out << "ok";
  for (std::size_t i = 0; i < causes.size(); ++i) out << (i == 0 ? "" : " > ") << causes[i];
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return out.str() + ": none";
  const char* const kind = S_ISDIR(status.st_mode)    ? "directory"
                           : S_ISFIFO(status.st_mode) ? "fifo"
                           : S_ISCHR(status.st_mode)  ? "device"
                                                      : "other";
  out << ": " << kind << ' ' << std::oct << (status.st_mode & 07777) << std::dec << ' '
      << status.st_uid << ':' << status.st_gid << ' ';
  if (status.st_mtim.tv_sec < 100'000) {
    out << status.st_mtim.tv_sec;
  } else {
    out << "new";
  }
  return out.str();
}

std::string ThisUser() { return std::to_string(geteuid()) + ':' + std::to_string(getegid()); }

constexpr std::string_view kSkip = "skip: ";

// Runs `body` in a child process, which has a minute for it, and gives what it answered, or how it
// ended otherwise. An answer that starts with kSkip gives the reason to skip the test.
std::string InChild(const std::function<std::string()>& body) {
  int ends[2] = {-1, -1};
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    alarm(60);
    std::string answer;
    try {
      answer = body();
    } catch (const std::exception& error) {
      answer = "threw "s + error.what();
    }
    for (std::size_t written = 0; written < answer.size();) {
      const ssize_t count = write(ends[1], answer.data() + written, answer.size() - written);
      if (count <= 0) _exit(1);
      written += static_cast<std::size_t>(count);
    }
    _exit(0);
  }
  close(ends[1]);
  std::string answer;
  std::array<char, 4096> block{};
  for (ssize_t count; (count = read(ends[0], block.data(), block.size())) > 0;) {
    answer.append(block.data(), static_cast<std::size_t>(count));
  }
  close(ends[0]);
  int status = -1;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "the child ended with status " + std::to_string(status);
  }
  return answer;
}

std::optional<std::string_view> SkipReason(std::string_view answer) {
  if (!answer.starts_with(kSkip)) return {};
  return answer.substr(kSkip.size());
}

constexpr long kFchmodat2 = 452;  // The C library may not name it yet.

// Whether the kernel changes the mode and times of an entry through an O_PATH descriptor of it, as
// Linux does from 6.6.
bool ChangesThroughPathDescriptors(const fs::path& file) {
  const int descriptor = open(file.c_str(), O_PATH | O_CLOEXEC);
  const timespec unchanged[] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  const bool changes =
      syscall(kFchmodat2, descriptor, "", Status(file).st_mode & 07777, AT_EMPTY_PATH) == 0 &&
      utimensat(descriptor, "", unchanged, AT_EMPTY_PATH) == 0;
  close(descriptor);
  return changes;
}

// Makes the kernel look to this process as an older one: without fchmodat2, and with a utimensat
// that refuses AT_EMPTY_PATH. Answers false where no filter of system calls can be installed.
bool LookLikeAnOlderKernel() {
  constexpr std::uint32_t kFlags = offsetof(seccomp_data, args) + 3 * sizeof(std::uint64_t);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFchmodat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_utimensat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlags),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

const Chunk kTimes{5, U64(7'000'000) + U64(0)};

// Where /proc is missing, as in a chroot, or is a plain directory that anyone may have filled with
// links, what a restore holds without opening it is changed through its descriptor alone, or the
// step fails.
TEST_F(Restoring, ChangesEntriesItDoesNotOpenWithoutTheKernelsProc) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may mount over /proc, and give entries away";
  const fs::path outside = scratch_ / "outside/file";
  WriteFile(outside, "precious");
  ASSERT_EQ(chown(outside.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(outside.c_str(), 0600), 0);
  SetModificationTime(outside, {1'000, 0});
  const bool by_descriptor = ChangesThroughPathDescriptors(outside);

  const Chunk fifo = Type(3, 0640, {}, kNobody, kNobody);
  const Chunk directory = Type(128, 0750, {}, kNobody, kNobody);
  const Chunk device = Type(1, 0620, U32(1) + U32(3), kNobody, kNobody);  // The null device.
  // Without a callback, a failure to set the owner or the mode is forgiven, but not one to set the
  // times.
  const struct {
    bool older_kernel;
    Chunks chunks;
    BackupCallback* callback;
    std::string outcome;
  } cases[] = {
      {false, {fifo, kTimes}, nullptr, "ok: fifo 640 65534:65534 7000"},
      {false, {directory, kTimes}, nullptr, "ok: directory 750 65534:65534 7000"},
      {false, {device, kTimes}, nullptr, "ok: device 620 65534:65534 7000"},
      {true, {fifo, kTimes}, nullptr, "40003: none"},
      {true, {directory, kTimes}, nullptr, "40003: directory 755 0:0 new"},
      {true, {fifo}, &callback_, "40014: none"},
  };
  const std::string answer = InChild([&] {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
      return std::string(kSkip) + "no mount namespace of its own here";
    }
    fs::create_directories("/proc/self/fd");
    for (int descriptor = 0; descriptor < 256; ++descriptor) {
      fs::create_symlink(outside, "/proc/self/fd/" + std::to_string(descriptor));
    }
    umask(022);
    std::string outcomes;
    bool older_kernel = false;
    for (const auto& [older, chunks, callback, outcome] : cases) {
      if (!older && !by_descriptor) continue;
      if (older && !older_kernel) {
        if (!LookLikeAnOlderKernel()) return std::string(kSkip) + "no filter of system calls here";
        older_kernel = true;
      }
      MemoryChunkStream stream(chunks);
      outcomes += Outcome(CausesOf(Restore(dir_, u"entry", {&stream, callback})), entry_) + '\n';
      fs::remove(entry_);
    }
    return outcomes + "outside: " + Outcome({}, outside) + ' ' + ReadFile(outside);
  });
  if (const auto reason = SkipReason(answer)) GTEST_SKIP() << *reason;
  std::string expected;
  for (const auto& row : cases) {
    if (row.older_kernel || by_descriptor) expected += row.outcome + '\n';
  }
  EXPECT_EQ(answer, expected + "outside: ok: other 600 65534:65534 1000 precious");
}

TEST_F(Restoring, ChangesWhatAnOlderKernelCannotChangeByDescriptorThroughProc) {
  const std::string answer = InChild([&] {
    struct statfs status {};
    if (statfs("/proc", &status) != 0 || status.f_type != PROC_SUPER_MAGIC) {
      return std::string(kSkip) + "/proc is not the kernel's here";
    }
    if (!LookLikeAnOlderKernel()) return std::string(kSkip) + "no filter of system calls here";
    std::string outcomes;
    for (const Chunks& chunks : {Chunks{Type(3, 0604), kTimes}, Chunks{Type(128, 0701), kTimes}}) {
      outcomes += Outcome(RestoreFrom(chunks), entry_) + '\n';
      fs::remove(entry_);
    }
    return outcomes;
  });
  if (const auto reason = SkipReason(answer)) GTEST_SKIP() << *reason;
  EXPECT_EQ(answer,
            "ok: fifo 604 " + ThisUser() + " 7000\nok: directory 701 " + ThisUser() + " 7000\n");
}

// A user may restore a directory over one that they may enter or change, but not read. What they
// may not change of one that is not theirs is reported.
TEST_F(Restoring, RestoresADirectoryThatItsUserMayNotRead) {
  // Only root can leave a directory of another owner for the user to find.
  const bool as_root = geteuid() == 0;
  const fs::path foreign = inside_ / "foreign";
  if (as_root) {
    ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
    ASSERT_EQ(chmod(foreign.c_str(), 0733), 0);
  }
  const std::string answer = InChild([&] {
    if (as_root && (chown(scratch_.Path().c_str(), kNobody, kNobody) != 0 ||
                    chown(inside_.c_str(), kNobody, kNobody) != 0 || setgroups(0, nullptr) != 0 ||
                    setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      return std::string(kSkip) + "root cannot become another user here";
    }
    std::string outcomes;
    for (const mode_t existing : {0300, 0000, 0733, 0711}) {
      mkdir(entry_.c_str(), 0700);
      chmod(entry_.c_str(), existing);
      outcomes += Outcome(RestoreFrom({Type(128, 0750), kTimes}), entry_) + '\n';
      fs::remove(entry_);
    }
    const mode_t previous = umask(0777);
    outcomes += Outcome(RestoreFrom({kDirectory, Type(128, 0750)}), entry_) + '\n';
    fs::remove(entry_);
    umask(previous);
    if (as_root) {
      callback_.decision = Decision::Ignore;
      for (const Chunks& chunks : {Chunks{Type(128, 0750)}, Chunks{Type(128, 0750), kTimes}}) {
        outcomes += Outcome(RestoreFrom(chunks, u"foreign"), foreign) + '\n';
      }
    }
    return outcomes;
  });
  if (const auto reason = SkipReason(answer)) GTEST_SKIP() << *reason;
  const std::string owner = as_root ? "65534:65534" : ThisUser();
  std::string expected;
  for (int existing = 0; existing < 4; ++existing) {
    expected += "ok: directory 750 " + owner + " 7000\n";
  }
  expected += "ok: directory 750 " + owner + " new\n";
  if (as_root) {
    expected += "ok: directory 733 0:0 new\n40003: directory 733 0:0 new\n";
  }
  EXPECT_EQ(answer, expected);
}

TEST_F(Restoring, RestoresTheDirectoryItselfOnlyAsADirectory) {
  EXPECT_THAT(RestoreFrom({Type(128, 0751)}, u"."), IsEmpty());
  EXPECT_EQ(Status(inside_).st_mode, S_IFDIR | 0751U);

  fs::remove(inside_);
  EXPECT_THAT(RestoreFrom({Link("outside")}, u"."), ElementsAre(0x40007));
  EXPECT_THAT(RestoreFrom({}, u""), ElementsAre(0x40007));
  EXPECT_TRUE(fs::is_empty(scratch_.Path()));
}

}  // namespace
}  // namespace Testing
