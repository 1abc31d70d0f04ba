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

enum Verdict { kRefused = 10, kSucceeded, kOtherOutcome, kNotShutIn };

class MetadataPath : public testing::Test {
 protected:
  static constexpr const char* kCanaries[] = {"canary", "home/canary", "home/user/work/canary",
                                              "home/user/work/sub/canary", "other/canary"};

  void SetUp() override {
    for (const char* canary : kCanaries) WriteFile(root_ / canary, "");
    fs::create_directory_symlink("/", root_ / "other/to_root");
    fs::create_directory_symlink("/home", root_ / "other/to_home");
    fs::create_directory_symlink("../home/user/work", root_ / "other/to_work");
    fs::create_directory_symlink("/home/user/work/sub", root_ / "other/to_sub");
    if (InScratchRoot([] { return kSucceeded; }) == kNotShutIn) {
      GTEST_SKIP() << "needs root or user namespaces";
    }
  }

  // Runs `action` with /home/user/work as the working directory.
  int InScratchRoot(const std::function<Verdict()>& action) const {
    const pid_t child = fork();
    if (child == 0) {
      const auto shut_in = [&] { return chroot(root_.Path().c_str()) == 0; };
      if (!shut_in() && (unshare(CLONE_NEWUSER) != 0 || !shut_in())) std::_Exit(kNotShutIn);
      if (chdir("/home/user/work") != 0) std::_Exit(kNotShutIn);
      [&]() noexcept { std::_Exit(action()); }();
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  Verdict Judge(const Host::Stage& stage, const Host::BackupPlan& plan) {
    const Common::Error error = library_.Run(stage, plan).error;
    if (!error) return kSucceeded;
    const Common::Error cause = error.SubError();
    if (cause.Code() == 0x40007 && cause.Head()->GetNarrowField("path")) return kRefused;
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

TEST_F(MetadataPath, IsRefusedWhenErasingItWouldBeADisaster) {
  const std::optional<Common::String> paths[] = {
      // The declared default, and texts that would be cut short or dropped.
      std::nullopt, u"", u"\0"s, u"sub\0/meta"s, u"sub/\xD800",
      // The root.
      u"/", u"//", u"/..", u"/other/..", u"../../../../..", u"/other/to_root",
      // The working directory.
      u".", u"./", u"sub/..", u"missing/..", u"../work", u"/home/user/work/", u"/other/to_work",
      u"/other/to_root/home/user/work", u"/other/to_sub/..",
      // The directories between.
      u"..", u"../..", u"/home", u"/other/to_home", u"/other/to_home/user/."};
  for (const Host::Stage& stage : {Host::kPrepare, Host::kAfterSnapshot}) {
    for (const auto& path : paths) {
      SCOPED_TRACE(Common::ToUtf8(path.value_or(u"(default)")));
      EXPECT_EQ(InScratchRoot([&] { return Judge(stage, {.metadata_path = path}); }), kRefused);
      ASSERT_EQ(CountCanaries(), std::ssize(kCanaries));
    }
  }
}

TEST_F(MetadataPath, SparesBothWorkingDirectoriesOfAnAgentThatHasMoved) {
  for (const Common::String path : {u"/other", u"/home/user/work"}) {
    const int verdict = InScratchRoot([&] {
      Judge(Host::kPrepare, {.metadata_path = u"/meta"});
      fs::current_path("/other");
      return Judge(Host::kPrepare, {.metadata_path = path});
    });
    EXPECT_EQ(verdict, kRefused);
    ASSERT_EQ(CountCanaries(), std::ssize(kCanaries));
  }
}

TEST_F(MetadataPath, IsNotTakenFromTheRootWhenTheWorkingDirectoryIsGone) {
  fs::create_directory(root_ / "gone");
  const int verdict = InScratchRoot([&] {
    fs::current_path("/gone");
    fs::remove("/gone");
    return Judge(Host::kPrepare, {.metadata_path = u"other"});
  });
  EXPECT_EQ(verdict, kRefused);
  EXPECT_EQ(CountCanaries(), std::ssize(kCanaries));
}

TEST_F(MetadataPath, IsErasedBelowOrBesideTheWorkingDirectory) {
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
  EXPECT_TRUE(fs::exists(root_ / "home/user/work/canary"));
}

}  // namespace
}  // namespace Testing
