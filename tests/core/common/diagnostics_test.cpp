#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "core/common/debugging.h"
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
  EXPECT_FALSE(IsTraced(TraceLevel::Assertion));
  std::optional<Testing::TraceRecorder> all(std::in_place);
  const Testing::TraceRecorder filtered(/*unfiltered=*/false);
  EXPECT_TRUE(IsTraced(TraceLevel::Diagnostic));
  TraceText(1, 0x214, 3, u"low");
  TraceError(2, Testing::MakeError(9));
  SetTraceLevel(-1);
  TraceNarrowText(0, 0, 0, "lowest");
  SetTraceLevel(2);

  ASSERT_EQ(all->Entries().size(), 3U);
  EXPECT_EQ(all->Entries()[0].code, 0x2140003U);
  ASSERT_EQ(filtered.Entries().size(), 2U);
  EXPECT_EQ(filtered.Entries()[0].error.Code(), 9U);
  EXPECT_EQ(filtered.Entries()[1].text, "lowest");

  all.reset();
  EXPECT_FALSE(IsTraced(TraceLevel::Diagnostic));
  EXPECT_TRUE(IsTraced(TraceLevel::Information));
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

// Whether a child can have this process as its debugger, and tell that it has one.
bool ChildrenCanBeTraced() {
  const pid_t child = fork();
  if (child == 0) {
    std::_Exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 && IsDebuggerAttached() ? 0 : 1);
  }
  int status = -1;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Exits with the answer of an assertion made in a child that this process debugs, plus 2 when the
// child stopped in its debugger; with 9 when the child did not end by itself.
[[noreturn]] void AssertUnderDebugger(bool with_expression) {
  const pid_t child = fork();
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    alarm(30);  // An assertion that never returns ends the child.
    std::_Exit(with_expression ? SafeAssert("x > 0", "a.cpp", 7)
                               : ReportUnexpectedError(2, "a.cpp", 7, nullptr));
  }
  bool stopped = false;
  int status = -1;
  while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
    // A trap is the debugger's to take; every other signal goes on to the child.
    const int signal = WSTOPSIG(status);
    stopped = stopped || signal == SIGTRAP;
    ptrace(PTRACE_CONT, child, nullptr, signal == SIGTRAP ? 0 : signal);
  }
  std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) + 2 * stopped : 9);
}

TEST_F(SettingsDeathTest, AnAssertionStopsInADebuggerOnlyWhenAskedTo) {
  if (!ChildrenCanBeTraced()) GTEST_SKIP() << "a child of this process cannot be traced here";
  const struct {
    const char* actions;
    bool with_expression;
    int status;
  } cases[] = {
      {"", true, 1},        {"log", true, 1},    {"msgbox", true, 2},
      {"msgbox", false, 1}, {"break", false, 2}, {"msgbox break", false, 2},
  };
  for (const auto& [actions, with_expression, status] : cases) {
    setenv(kActions, actions, 1);
    EXPECT_EXIT(AssertUnderDebugger(with_expression), ExitedWithCode(status), "")
        << "\"" << actions << "\" with expression: " << with_expression;
  }
}

enum class Kernel { Ready, Refusing, NotReady };

// Refusing is as where the kernel is too old for getrandom, or a sandbox refuses it. NotReady is as
// early at boot, before the kernel's generator has been seeded: a call that may wait would wait,
// which ends the process here, and one that must not fails with EAGAIN.
bool Install(Kernel kernel) {
  constexpr std::uint32_t kFlags = offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t);
  sock_filter refusing[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_filter not_ready[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlags),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, GRND_NONBLOCK, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  if (kernel == Kernel::Ready) return true;
  const sock_fprog program =
      kernel == Kernel::Refusing
          ? sock_fprog{static_cast<unsigned short>(std::size(refusing)), refusing}
          : sock_fprog{static_cast<unsigned short>(std::size(not_ready)), not_ready};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Exits with 1, plus 2 when the blocking mode succeeded and 4 when the ordinary one did. A kernel
// that is not ready keeps the blocking mode waiting, so it is not asked then.
[[noreturn]] void ReadRandomBytesWith(bool descriptors, Kernel kernel) {
  if (!Install(kernel)) std::_Exit(0);
  const rlimit none{0, 0};
  if (!descriptors) setrlimit(RLIMIT_NOFILE, &none);
  std::uint64_t bytes = 0;
  const bool blocking =
      kernel != Kernel::NotReady && ReadRandomBytes(&bytes, sizeof bytes, /*blocking=*/true);
  std::uint64_t more = 0;
  const bool ordinary = ReadRandomBytes(&more, sizeof more, /*blocking=*/false) && more != 0;
  std::_Exit(1 + 2 * blocking + 4 * ordinary);
}

TEST_F(SettingsDeathTest, RandomBytesComeFromTheKernelThenTheDeviceAndOnlyThenTheFallback) {
  setenv(kActions, "log", 1);
  const struct {
    bool descriptors;
    Kernel kernel;
    int status;
    const char* output;
  } cases[] = {
      {false, Kernel::Ready, 7, "^$"},
      {true, Kernel::Refusing, 7, "^$"},
      {false, Kernel::Refusing, 5, "Can't open random device"},
      {true, Kernel::NotReady, 5, "^$"},
  };
  for (const auto& [descriptors, kernel, status, output] : cases) {
    EXPECT_EXIT(ReadRandomBytesWith(descriptors, kernel), ExitedWithCode(status), output)
        << descriptors << static_cast<int>(kernel);
  }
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
