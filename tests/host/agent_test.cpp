#include "host/agent/agent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "host/agent/errors.h"
#include "support/errors.h"

namespace Host {
namespace {

// One acquisition and how it ended.
struct Attempt : Locking::Acquirer {
  static std::shared_ptr<Attempt> Start(LockManager& manager, const char16_t* resource) {
    auto attempt = std::make_shared<Attempt>();
    attempt->acquisition = manager.CreateLock(resource)->Acquire(attempt);
    return attempt;
  }

  void OnAcquired(std::shared_ptr<Locking::HeldLock>& granted) override {
    held.swap(granted);
    thread = std::this_thread::get_id();
  }
  void OnError(const Common::String&, const Common::Error& cause) override { error = cause; }

  std::shared_ptr<Locking::Acquisition> acquisition;
  std::shared_ptr<Locking::HeldLock> held;
  std::thread::id thread;
  Common::Error error;
};

TEST(LockManager, ExcludesPerResourceAndServesWaitersInOrderOnTheReleasingThread) {
  LockManager manager;
  const auto first = Attempt::Start(manager, u"A");
  const auto second = Attempt::Start(manager, u"A");
  const auto third = Attempt::Start(manager, u"A");
  EXPECT_TRUE(Attempt::Start(manager, u"B")->held);
  ASSERT_TRUE(first->held);
  EXPECT_FALSE(second->held);

  std::thread releaser([&] { first->held->Release(); });
  const std::thread::id releaser_id = releaser.get_id();
  releaser.join();
  ASSERT_TRUE(second->held);
  EXPECT_EQ(second->thread, releaser_id);

  first->held->Release();  // No longer the holder.
  EXPECT_FALSE(third->held);
  second->held->Release();
  ASSERT_TRUE(third->held);
  third->held->Release();
  EXPECT_TRUE(Attempt::Start(manager, u"A")->held);
}

TEST(LockManager, CancelsOnlyAWaiter) {
  LockManager manager;
  const auto holder = Attempt::Start(manager, u"A");
  const auto cancelled = Attempt::Start(manager, u"A");
  const auto patient = Attempt::Start(manager, u"A");

  holder->acquisition->Cancel();
  cancelled->acquisition->Cancel();
  cancelled->acquisition->Cancel();
  EXPECT_FALSE(holder->error);
  EXPECT_EQ(cancelled->error.Code(), 0xF90002U);
  EXPECT_FALSE(patient->held);

  holder->held->Release();
  EXPECT_FALSE(cancelled->held);
  EXPECT_TRUE(patient->held);
}

TEST(Agent, ReportsWhatItCannotLoadOrFind) {
  Agent agent;
  const auto loader = agent.Addons().CreateLoader({}, {});

  const Common::Error missing = loader->LoadModule(u"/nonexistent/module.so");
  EXPECT_EQ(missing.Code(), Errors::ModuleNotLoaded);
  EXPECT_THAT(Common::ToUtf8(missing.Message()), testing::HasSubstr("/nonexistent/module.so"));

  const Common::Error no_entry = loader->LoadModule(u"libm.so.6");
  EXPECT_EQ(no_entry.Code(), Errors::ModuleNotLoaded);
  EXPECT_THAT(Common::ToUtf8(no_entry.Message()), testing::HasSubstr("LoadAddons"));

  EXPECT_EQ(Testing::ErrorOf([&] { agent.GetFactory({}); }).Code(), Errors::CommandNotAvailable);
}

}  // namespace
}  // namespace Host
