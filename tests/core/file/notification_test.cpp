/*
 * Tests change notifications for directories on the real file system, together with the thread
 * that polls for them. Callback turns the calls it receives into events that a test can wait for,
 * and AwaitRound lets the poller see an armed directory before the test changes it. A test
 * typically enables a callback, awaits a round, changes the directory and waits for the event.
 * Before a callback goes out of scope its registration must be dropped and its destruction
 * awaited, because the poller could otherwise still call it.
 */
#include "core/file/unix/notification.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/event.h"
#include "core/common/scope_exit.h"
#include "dir_fixture.h"
#include "support/allocations.h"
#include "support/trace_recorder.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kPatience = 30'000;

class Callback final : public NotificationCallback {
 public:
  // The action runs first, so whoever waits for `changed` sees its effects. An action that throws
  // leaves `changed` unset.
  void OnChange(rio_dir& directory) override {
    if (action) action(directory);
    changed.Set();
  }
  // `destroyed` is set last: the test may end, and this object go, as soon as it is.
  void Destroy() override {
    // The guard sets the event even if on_destroy throws, so Finish does not time out then.
    const Common::ScopeExit done([this] { destroyed.Set(); });
    if (on_destroy) on_destroy();
  }

  // Gives up the test's reference and waits until the others are gone.
  bool Finish() {
    Release();
    return destroyed.Wait(kPatience);
  }

  std::function<void(rio_dir&)> action;
  std::function<void()> on_destroy;
  // Auto-reset makes a successful wait consume the change, so a following Wait(0) tells whether
  // another one came.
  Common::Event changed{Common::Event::kAutoReset};
  Common::Event destroyed{Common::Event::kManualReset};
};

class Notification : public DirFixture {
 protected:
  static void Touch(const fs::path& path) {
    // Adds a whole second to the old time instead of taking the current one, which a coarse time
    // stamp might not distinguish from it.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(1));
  }

  // Returns once the poller has looked at every directory that is armed now: one that joins the end
  // of the round has been seen to change.
  static void AwaitRound() {
    const TempDir temp;
    Callback callback;
    {
      posix_dir probe(temp.Path());
      probe.EnableNotification(&callback);
      // A single touch might come before the poller's first look at the probe and go unnoticed, so
      // it is repeated. 600 waits of 50 add up to kPatience.
      for (int i = 0; !callback.changed.Wait(50); ++i) {
        ASSERT_LT(i, 600);
        Touch(temp.Path());
      }
    }
    ASSERT_TRUE(callback.Finish());
  }
};

TEST_F(Notification, ReportsOneChangeUntilItIsRearmed) {
  fs::create_directory(Path("d"));
  Callback callback;
  posix_dir watched(Path("d"));
  callback.action = [&](rio_dir& directory) {
    EXPECT_EQ(watched.CompareLocation(&directory), i_dir::Location::Same);
  };
  watched.EnableNotification(&callback);
  AwaitRound();
  EXPECT_FALSE(callback.changed.Wait(0));

  fs::remove(Path("d"));
  EXPECT_TRUE(callback.changed.Wait(kPatience));
  fs::create_directory(Path("d"));
  AwaitRound();
  // Creating the directory again is a second change, but the notification has fired and is not
  // armed, so it stays silent.
  EXPECT_FALSE(callback.changed.Wait(0));

  // Nothing changes after this point: what is reported is the change that happened while the
  // notification was not armed.
  watched.RearmNotification();
  EXPECT_TRUE(callback.changed.Wait(kPatience));
  watched.EnableNotification(nullptr);
  EXPECT_TRUE(callback.Finish());
}

TEST_F(Notification, KeepsACallbackThatIsEnabledTwiceAndReleasesAReplacedOne) {
  Callback first, second;
  dir_.EnableNotification(&first);
  // The directory now holds the last reference. Enabling the same callback again must not give
  // that one up before a new one is taken.
  first.Release();
  dir_.EnableNotification(&first);
  EXPECT_FALSE(first.destroyed.Wait(0));

  AwaitRound();
  dir_.EnableNotification(&second);
  // Waiting for no time at all shows that the replaced callback is gone when EnableNotification
  // returns.
  EXPECT_TRUE(first.destroyed.Wait(0));
  Touch(temp_.Path());
  EXPECT_TRUE(second.changed.Wait(kPatience));
  dir_.EnableNotification(nullptr);
  EXPECT_TRUE(second.Finish());
}

TEST_F(Notification, SurvivesTheDirectoryBeingDestroyedWhileItsCallbackRearms) {
  Common::Event entered(Common::Event::kManualReset), gone(Common::Event::kManualReset);
  Callback callback;
  callback.action = [&](rio_dir& directory) {
    entered.Set();
    // Holds the polling thread inside the callback until the test has destroyed the directory, so
    // that the rearming below meets a directory whose owner is gone.
    gone.Wait();
    directory.RearmNotification();
    EXPECT_FALSE(callback.destroyed.Wait(0));
  };
  auto watched = std::make_unique<posix_dir>(temp_.Path());
  watched->EnableNotification(&callback);
  callback.Release();
  AwaitRound();

  Touch(temp_.Path());
  EXPECT_TRUE(entered.Wait(kPatience));
  watched.reset();
  gone.Set();
  EXPECT_TRUE(callback.destroyed.Wait(kPatience));
  AwaitRound();
}

TEST_F(Notification, ACallbackThatThrowsAnythingIsTracedAndThePollingGoesOn) {
  const struct {
    std::function<void()> thrower;
    std::string trace;
  } cases[] = {
      {[] { throw Common::Error(0x7001, u"broken", {}); }, "broken"},
      {[] { throw std::runtime_error("disk on fire"); },
       "STD exception 'disk on fire' has occurred in a change notification."},
      {[] { throw 42; }, "Unknown exception has occurred in a change notification."},
  };
  for (const auto& [thrower, trace] : cases) {
    SCOPED_TRACE(trace);
    std::vector<std::string> texts;
    {
      const TraceRecorder traces;
      Common::Event entered(Common::Event::kManualReset);
      Callback callback;
      callback.action = [&](rio_dir&) {
        // Set before the throw, since `changed` is not set when the action throws.
        entered.Set();
        thrower();
      };
      dir_.EnableNotification(&callback);
      AwaitRound();
      Touch(temp_.Path());
      ASSERT_TRUE(entered.Wait(kPatience));
      AwaitRound();  // The thread is still there, looking at the other directories.
      dir_.EnableNotification(nullptr);
      EXPECT_TRUE(callback.Finish());
      for (const auto& entry : traces.Entries()) texts.push_back(entry.text);
    }
    EXPECT_THAT(texts, testing::ElementsAre(trace));
  }
}

TEST_F(Notification, ACallbackThatThrowsFromItsDestructionIsTraced) {
  std::vector<std::string> texts;
  {
    const TraceRecorder traces;
    Callback callback;
    callback.on_destroy = [] { throw std::runtime_error("gone wrong"); };
    dir_.EnableNotification(&callback);
    AwaitRound();
    dir_.EnableNotification(nullptr);
    EXPECT_TRUE(callback.Finish());
    for (const auto& entry : traces.Entries()) texts.push_back(entry.text);
  }
  EXPECT_THAT(texts, testing::ElementsAre(
                         "STD exception 'gone wrong' has occurred in a change notification."));
}

TEST_F(Notification, RecordsALackOfMemoryAndKeepsNoReference) {
  Callback callback;
  {
    // Fails the very first allocation. The scope ends before the checks, which may need memory
    // themselves.
    const AllocationWatch no_memory(0, 1);
    dir_.EnableNotification(&callback);
  }
  EXPECT_EQ(TakeCodes(dir_), Codes{0x40006});
  // Succeeds only if the failed call left no reference to the callback behind.
  EXPECT_TRUE(callback.Finish());
}

TEST(NotificationDeathTest, AssertsWhenADirectoryIsStillArmedAtTheEnd) {
  // This style runs the test anew in a fresh process instead of going on in a fork, which would
  // lack the other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto stop_while_armed = [] {
    Callback callback;
    posix_dir root("/proc/sys");
    root.EnableNotification(&callback);
    StopNotificationThread();
    // Leaves without running destructors or exit handlers. Exit code 0 shows that the assertion
    // reported its text and let the code go on.
    std::_Exit(0);
  };
  EXPECT_EXIT(stop_while_armed(), testing::ExitedWithCode(0), "CurrentNotification == 0");
}

}  // namespace
}  // namespace Testing
