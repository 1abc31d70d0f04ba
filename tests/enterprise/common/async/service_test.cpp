/*
 * Checks the service that GetService shares across the process: two racing callers get the same
 * object, and registered environments reach its threads. The other tests load a module with dlopen
 * that leaves operations pending, then end the process or unload the module. The module writes
 * into an Outcomes object owned by the test, so the results can still be read when its code is
 * gone.
 */
#include "enterprise/common/async/service/service.h"

#include <dlfcn.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "busy_module.h"
#include "doubles.h"

namespace Async {
namespace {

class ValueWork final : public Work {
  Common::Error Execute() override { return MakeError(thread_value); }
  void Cancel() override {}
};

TEST(Service, IsBuiltOnceAndCarriesRegisteredEnvironmentsToItsThreads) {
  Service* first = nullptr;
  Service* second = nullptr;
  Race({[&] { first = &GetService(); }, [&] { second = &GetService(); }});
  ASSERT_EQ(first, second);

  first->RegisterThreadEnvironment(std::make_unique<ValueAccessor>());
  // ValueWork returns the value it finds on its executing thread, so kFailure comes back only if
  // the value set here was carried over.
  thread_value = kFailure;
  ValueWork work;
  Handler handler;
  first->SubmitWork(work, handler);
  EXPECT_THAT(handler.Wait(), ElementsAre(kFailure));
}

std::string Summary(const BusyModule::Outcomes& outcomes) {
  std::ostringstream text;
  for (const BusyModule::Outcome* outcome :
       {&outcomes.executed, &outcomes.work, &outcomes.delivered, &outcomes.timeout,
        &outcomes.metronome}) {
    // One completion with code 0xf90002 prints as "1xf90002 ", and an operation still pending as
    // "0x0 ".
    text << outcome->completions << 'x' << std::hex << outcome->code << ' ';
  }
  text << (outcomes.timeouts_withdrawn ? "withdrawn" : "offered");
  return text.str();
}

constexpr char kEachCompletedOnce[] = "1xf90002 1xf90002 1xf90002 1xf9000a 1xf90002 withdrawn";

void* LoadAndStart(BusyModule::Outcomes& outcomes) {
  void* const module = dlopen(BUSY_MODULE_PATH, RTLD_NOW);
  if (module) reinterpret_cast<BusyModule::Start*>(dlsym(module, "StartBusyModule"))(&outcomes);
  return module;
}

// Under the address sanitizer a leak changes the exit code.
TEST(ServiceDeathTest, ExitCompletesEverythingPendingOnce) {
  // This style runs the test binary anew for the child, which therefore does not inherit a fork of
  // a process with running threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static BusyModule::Outcomes outcomes;
        std::atexit([] { std::cerr << '[' << Summary(outcomes) << ']'; });
        LoadAndStart(outcomes);
        std::exit(0);
      },
      testing::ExitedWithCode(0), testing::Eq(std::string("[") + kEachCompletedOnce + ']'));
}

// A thread that outlived the module would crash in code that is no longer there.
TEST(Service, UnloadCompletesEverythingPendingOnceAndLeavesNoThread) {
  for (int round = 0; round < 30; ++round) {
    BusyModule::Outcomes outcomes;
    void* const module = LoadAndStart(outcomes);
    ASSERT_NE(module, nullptr) << dlerror();
    ASSERT_EQ(Summary(outcomes), "0x0 0x0 0x0 0x0 0x0 offered");
    dlclose(module);
    ASSERT_EQ(Summary(outcomes), kEachCompletedOnce);
    // With RTLD_NOLOAD dlopen only looks for a module that is already loaded. Null proves that
    // dlclose really unloaded it, so the next round loads it afresh.
    ASSERT_EQ(dlopen(BUSY_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
}

}  // namespace
}  // namespace Async
