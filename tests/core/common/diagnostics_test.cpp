#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "core/common/random.h"
#include "core/common/safe_assert.h"
#include "core/common/safe_close.h"
#include "core/common/trace.h"
#include "support/errors.h"
#include "support/files.h"
#include "support/trace_recorder.h"

namespace Common {
namespace {

using testing::ExitedWithCode;
using testing::KilledBySignal;

TEST(Trace, TheThresholdHoldsBackOnlyFilteredTracers) {
  const Testing::TraceRecorder all;
  const Testing::TraceRecorder filtered(/*unfiltered=*/false);
  TraceText(1, 0x214, 3, u"low");
  TraceError(2, Testing::MakeError(9));
  SetTraceLevel(-1);
  TraceNarrowText(0, 0, 0, "lowest");
  SetTraceLevel(2);

  ASSERT_EQ(all.Entries().size(), 3U);
  EXPECT_EQ(all.Entries()[0].code, 0x2140003U);
  ASSERT_EQ(filtered.Entries().size(), 2U);
  EXPECT_EQ(filtered.Entries()[0].error.Code(), 9U);
  EXPECT_EQ(filtered.Entries()[1].text, "lowest");
}

// The settings are read once for a process, so each case starts the program anew.
class SettingsDeathTest : public testing::Test {
 protected:
  SettingsDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  ~SettingsDeathTest() override {
    for (const char* name : {kActions, kLogFile, kClose}) unsetenv(name);
  }

  static constexpr const char* kActions = "TARVOLIN_SAFE_ASSERT";
  static constexpr const char* kLogFile = "TARVOLIN_SAFE_ASSERT_LOGFILE";
  static constexpr const char* kClose = "TARVOLIN_SAFE_CLOSE";
};

// Exits with ten times the answer plus the number of assertion traces.
[[noreturn]] void FailAssertion() {
  const Testing::TraceRecorder traces;
  int status = 10 * SafeAssert("x > 0", "a.cpp", 7);
  for (const auto& entry : traces.Entries()) status += entry.level == 5 && entry.code == 27;
  std::_Exit(status);
}

TEST_F(SettingsDeathTest, AnAssertionTakesTheChosenActions) {
  const std::string text = "^Assertion failed: x > 0, file a.cpp, line 7\n";
  const struct {
    const char* actions;
    int status;
    std::string output;
  } cases[] = {
      {"", 12, text + ".*\\+ 0x"}, {"log  event", 11, text + "$"}, {"0x48", 12, "^$"},
      {"4", 10, text + "$"},       {"msgbox break", 10, "^$"},     {"0x0", 0, "^$"},
      {"log loud abort", 0, "^$"},
  };
  for (const auto& [actions, status, output] : cases) {
    setenv(kActions, actions, 1);
    EXPECT_EXIT(FailAssertion(), ExitedWithCode(status), output) << actions;
  }
  for (const char* actions : {"abort", "0x20"}) {
    setenv(kActions, actions, 1);
    EXPECT_EXIT(FailAssertion(), KilledBySignal(SIGABRT), "^$");
  }
}

TEST_F(SettingsDeathTest, TheLogFileHasTheTextBeforeTheAbort) {
  setenv(kActions, "log abort", 1);
  setenv(kLogFile, "/nonexistent/log", 1);
  EXPECT_DEATH(ReportUnexpectedError(2, "a.cpp", 7, "open"),
               "^common_tests: a.cpp:7: open: Unexpected error: No such file or directory.\n$");
  setenv(kLogFile, "stdout", 1);
  EXPECT_DEATH(FailAssertion(), "^$");

  // The child runs this body too, so the file needs a name that it can work out: 200 of its parent.
  const int descriptor = 200;
  std::FILE* const file = std::tmpfile();
  ASSERT_EQ(dup2(fileno(file), descriptor), descriptor);
  const std::string path = "/proc/" + std::to_string(getpid()) + "/fd/200";
  EXPECT_DEATH(
      {
        setenv(kLogFile, ("/proc/" + std::to_string(getppid()) + "/fd/200").c_str(), 1);
        FailAssertion();
      },
      "^$");
  EXPECT_EQ(Testing::ReadFile(path), "Assertion failed: x > 0, file a.cpp, line 7\n");
  close(descriptor);
  std::fclose(file);
}

[[noreturn]] void ReadRandomBytesWithoutDescriptors() {
  const rlimit none{0, 0};
  setrlimit(RLIMIT_NOFILE, &none);
  std::uint64_t bytes = 0;
  const bool blocking = ReadRandomBytes(&bytes, sizeof bytes, /*blocking=*/true);
  const bool ordinary = ReadRandomBytes(&bytes, sizeof bytes, /*blocking=*/false);
  std::_Exit(!blocking && ordinary && bytes != 0 ? 3 : 4);
}

TEST_F(SettingsDeathTest, WithoutARandomDeviceOnlyTheOrdinaryModeFallsBack) {
  setenv(kActions, "log", 1);
  EXPECT_EXIT(ReadRandomBytesWithoutDescriptors(), ExitedWithCode(3), "Can't open random device");
}

[[noreturn]] void CloseTwice() {
  const int descriptor = open("/dev/null", O_RDONLY);
  std::_Exit(SafeClose(descriptor) == 0 && SafeClose(descriptor) == -1 ? 3 : 4);
}

[[noreturn]] void CloseStreamThatCannotFlush() {
  std::FILE* const stream = std::fopen("/dev/full", "w");
  std::fputc('x', stream);
  std::_Exit(SafeFclose(stream) == EOF ? 3 : 4);
}

TEST_F(SettingsDeathTest, AFaultyCloseGetsTheChosenReaction) {
  for (const auto fault : {CloseTwice, CloseStreamThatCannotFlush}) {
    unsetenv(kClose);
    EXPECT_EXIT(fault(), KilledBySignal(SIGABRT), "");
    setenv(kClose, "do abort", 1);
    EXPECT_EXIT(fault(), KilledBySignal(SIGABRT), "");
    setenv(kClose, "abort,break", 1);
    EXPECT_EXIT(fault(), KilledBySignal(SIGTRAP), "");
    setenv(kClose, "", 1);
    EXPECT_EXIT(fault(), ExitedWithCode(3), "");
  }
}

}  // namespace
}  // namespace Common
