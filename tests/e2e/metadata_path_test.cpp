// A stage erases its metadata path. These tests hand it the root and the working directory, so each
// runs in a child process that is shut into a scratch root: a faulty check can harm nothing else.

#include <gmock/gmock.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "e2e/loaded_library.h"
#include "support/errors.h"
#include "support/files.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The child hands these back as its exit status. They start at 10, so none can be taken for the
// usual statuses 0 and 1, nor for the -1 of a child that did not exit normally.
enum Verdict { kRefused = 10, kSucceeded, kOtherOutcome, kNotShutIn };

class MetadataPath : public testing::Test {
 protected:
  // Files above, in, below and beside the working directory, named relative to the scratch root.
  // One that is missing after a refusal shows that something was erased all the same.
  static constexpr const char* kCanaries[] = {"canary", "home/canary", "home/user/work/canary",
                                              "home/user/work/sub/canary", "other/canary"};

  void SetUp() override {
    for (const char* canary : kCanaries) WriteFile(root_ / canary, "");
    // The absolute targets mean the scratch root only for a child that is shut in. Followed from
    // the parent, they would lead into the real file system.
    fs::create_directory_symlink("/", root_ / "other/to_root");
    fs::create_directory_symlink("/home", root_ / "other/to_home");
    fs::create_directory_symlink("../home/user/work", root_ / "other/to_work");
    fs::create_directory_symlink("/home/user/work/sub", root_ / "other/to_sub");
    // A trial run without a stage, so that a machine where nobody can be shut in skips the tests
    // instead of failing them.
    if (InScratchRoot([] { return kSucceeded; }) == kNotShutIn) {
      GTEST_SKIP() << "needs root or user namespaces";
    }
  }

  // Runs `action` with /home/user/work as the working directory.
  int InScratchRoot(const std::function<Verdict()>& action) const {
    // `library_` was loaded before the fork, so the child already has it when the real file system
    // goes out of reach. What an action changes in memory or in the working directory stays in the
    // child.
    const pid_t child = fork();
    if (child == 0) {
      const auto shut_in = [&] { return chroot(root_.Path().c_str()) == 0; };
      // chroot needs a privilege. Without it, a new user namespace grants the child that privilege
      // within itself, and the second attempt can succeed.
      if (!shut_in() && (unshare(CLONE_NEWUSER) != 0 || !shut_in())) std::_Exit(kNotShutIn);
      if (chdir("/home/user/work") != 0) std::_Exit(kNotShutIn);
      // An exception from `action` must not unwind into the child's copy of the test runner:
      // noexcept turns it into an abort, which the parent sees as -1. `_Exit` skips the
      // destructors, so the child does not remove the scratch root that the parent still uses.
      [&]() noexcept { std::_Exit(action()); }();
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Refused only with the open's failure whose cause gives `reason`.
  Verdict Judge(const Host::Stage& stage, const Host::BackupPlan& plan,
                const Common::String& reason = {}) {
    const Common::Error error = library_.Run(stage, plan).error;
    if (!error) return kSucceeded;
    const Common::Error refusal = error.SubError();
    if (refusal.Code() == 0x40007 && refusal.Head()->GetNarrowField("path") &&
        refusal.SubError().Code() == 0x02140008 && refusal.SubError().Message() == reason) {
      return kRefused;
    }
    // The exit status carries only the verdict, so the error itself must be printed here.
    // std::cerr is not held back in a buffer that `_Exit` would drop.
    std::cerr << error << '\n';
    return kOtherOutcome;
  }

  int CountCanaries() const {
    int count = 0;
    for (const char* canary : kCanaries) count += fs::exists(root_ / canary);
    return count;
  }

  const TempDir root_;
  LoadedLibrary library_;
};

// Why a path is refused.
constexpr char16_t kEmpty[] = u"The metadata path is empty.";
constexpr char16_t kNotConvertible[] = u"The metadata path cannot be converted to a file name.";
constexpr char16_t kRoot[] = u"The metadata path leads to the root directory.";
constexpr char16_t kAboveWorkingDir[] =
    u"The metadata path leads to the working directory or to a directory above it.";

// Links count by where they lead: "/other/to_sub/.." is /home/user/work, though by its text alone
// it would be /other. "../../../../.." climbs further than the three levels there are and stays at
// the root.
TEST_F(MetadataPath, IsRefusedWhenErasingItWouldBeADisaster) {
  const struct {
    std::optional<Common::String> path;
    Common::String reason;
  } cases[] = {
      // The declared default, and texts that would be cut short or dropped.
      {std::nullopt, kEmpty},
      {u"", kEmpty},
      {u"\0"s, kNotConvertible},
      {u"sub\0/meta"s, kNotConvertible},
      {u"sub/\xD800", kNotConvertible},
      // The root.
      {u"/", kRoot},
      {u"//", kRoot},
      {u"/..", kRoot},
      {u"/other/..", kRoot},
      {u"../../../../..", kRoot},
      {u"/other/to_root", kRoot},
      // The working directory.
      {u".", kAboveWorkingDir},
      {u"./", kAboveWorkingDir},
      {u"sub/..", kAboveWorkingDir},
      {u"missing/..", kAboveWorkingDir},
      {u"../work", kAboveWorkingDir},
      {u"/home/user/work/", kAboveWorkingDir},
      {u"/other/to_work", kAboveWorkingDir},
      {u"/other/to_root/home/user/work", kAboveWorkingDir},
      {u"/other/to_sub/..", kAboveWorkingDir},
      // The directories between.
      {u"..", kAboveWorkingDir},
      {u"../..", kAboveWorkingDir},
      {u"/home", kAboveWorkingDir},
      {u"/other/to_home", kAboveWorkingDir},
      {u"/other/to_home/user/.", kAboveWorkingDir},
  };
  for (const Host::Stage& stage : {Host::kPrepare, Host::kAfterSnapshot}) {
    for (const auto& [path, reason] : cases) {
      SCOPED_TRACE(Common::ToUtf8(path.value_or(u"(default)")));
      const auto judge = [&] { return Judge(stage, {.metadata_path = path}, reason); };
      EXPECT_EQ(InScratchRoot(judge), kRefused);
      // The cases share one scratch root, so after a loss the later ones would prove nothing.
      ASSERT_EQ(CountCanaries(), std::ssize(kCanaries));
    }
  }
}

TEST_F(MetadataPath, SparesBothWorkingDirectoriesOfAnAgentThatHasMoved) {
  for (const Common::String path : {u"/other", u"/home/user/work"}) {
    const int verdict = InScratchRoot([&] {
      // Runs a stage before the move, while /home/user/work is current. Its verdict does not
      // matter; the next call must then refuse the old directory as well as the new one.
      Judge(Host::kPrepare, {.metadata_path = u"/meta"});
      fs::current_path("/other");
      return Judge(Host::kPrepare, {.metadata_path = path}, kAboveWorkingDir);
    });
    EXPECT_EQ(verdict, kRefused);
    ASSERT_EQ(CountCanaries(), std::ssize(kCanaries));
  }
}

// Taken from the root, "other" would be /other, and its canary would be lost.
TEST_F(MetadataPath, IsNotTakenFromTheRootWhenTheWorkingDirectoryIsGone) {
  fs::create_directory(root_ / "gone");
  const int verdict = InScratchRoot([&] {
    fs::current_path("/gone");
    fs::remove("/gone");
    return Judge(Host::kPrepare, {.metadata_path = u"other"},
                 u"The metadata path is relative, and the working directory no longer exists.");
  });
  EXPECT_EQ(verdict, kRefused);
  EXPECT_EQ(CountCanaries(), std::ssize(kCanaries));
}

TEST_F(MetadataPath, IsErasedBelowOrBesideTheWorkingDirectory) {
  // "../wor" is the beginning of "../work" as text but no directory above it. "/other" comes last
  // because erasing it takes the link of the case before.
  const std::pair<Common::String, fs::path> cases[] = {{u"sub", "home/user/work/sub"},
                                                       {u"../wor", "home/user/wor"},
                                                       {u"/other/to_sub", "home/user/work/sub"},
                                                       {u"/other", "other"}};
  for (const auto& test : cases) {
    const fs::path dir = root_ / test.second;
    WriteFile(dir / "stale", "");
    EXPECT_EQ(InScratchRoot([&] { return Judge(Host::kPrepare, {.metadata_path = test.first}); }),
              kSucceeded);
    EXPECT_FALSE(fs::exists(dir / "stale")) << dir;
    EXPECT_TRUE(fs::exists(dir / "meta_info.xml")) << dir;
  }
  // /other held links to the root and to the working directory, so this also shows that erasing
  // removes links without following them.
  EXPECT_TRUE(fs::exists(root_ / "home/user/work/canary"));
}

}  // namespace
}  // namespace Testing
