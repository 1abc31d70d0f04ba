#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/event.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/base_job.h"
#include "enterprise/common/async/error.h"
#include "enterprise/common/async/service/thread_environment.h"
#include "support/errors.h"

// What the tests of the job framework plug into it.
namespace Async {

using Testing::CodesOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Testing::MakeError;
using Codes = std::vector<Common::ErrorCode>;

inline constexpr Common::ErrorCode kFailure = 0x7001;
inline constexpr Common::ErrorCode kOtherFailure = 0x7002;
inline constexpr std::uint32_t kPatience = 60'000;  // Only a failing test waits this long.
inline constexpr std::uint32_t kNever = 3'600'000;
inline constexpr int kRounds = 300;  // Of each race.

class Signal {
 public:
  void Set() { event_.Set(); }
  void Wait() { EXPECT_TRUE(event_.Wait(kPatience)); }

 private:
  Common::Event event_{Common::Event::kManualReset};
};

// Counts its completions and keeps the last one. It may be destroyed as soon as Wait has returned.
class Handler final : public ActionHandler {
 public:
  explicit Handler(std::function<void()> then = {}) : then_(std::move(then)) {}

  void Completed(const Common::Error& error) override {
    result_ = error;
    thread_ = std::this_thread::get_id();
    ++count_;
    if (then_) then_();
    done_.Set();
  }

  Codes Wait() {
    done_.Wait();
    return CodesOf(result_);
  }

  int Count() const { return count_; }
  const Common::Error& Result() const { return result_; }
  std::thread::id Thread() const { return thread_; }

 private:
  const std::function<void()> then_;
  std::atomic<int> count_ = 0;
  Common::Error result_;
  std::thread::id thread_;
  Signal done_;
};

class FunctionJob final : public BaseJob {
 public:
  explicit FunctionJob(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  void Cancel() override { cancel_(); }

 private:
  const std::function<void()> cancel_;
};

// Runs until the test, or a cancellation that it honours, completes it.
class ManualAction final : public Action {
 public:
  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    handler_ = &handler;
    ++performs;
    started.Set();
    return std::make_shared<FunctionJob>([this] {
      ++cancels;
      if (on_cancel) on_cancel();
      if (honours_cancel) Complete(*GetCancelledError());
    });
  }

  // Does nothing unless the action is running.
  void Complete(const Common::Error& error = {}) {
    if (ActionHandler* const handler = handler_.exchange(nullptr)) handler->Completed(error);
  }

  bool honours_cancel = true;
  std::function<void()> on_cancel;
  std::atomic<int> performs = 0;
  std::atomic<int> cancels = 0;
  Signal started;

 private:
  std::atomic<ActionHandler*> handler_ = nullptr;
};

// Completes inside Perform.
class InstantAction final : public Action {
 public:
  explicit InstantAction(Common::Error result = {}) : result_(std::move(result)) {}

  std::shared_ptr<Job> Perform(ActionHandler& handler) override {
    return CompleteSynchronously(handler, result_);
  }

 private:
  const Common::Error result_;
};

// An exception that the framework lets through.
struct Foreign {};

class ForeignThrowingAction final : public Action {
 public:
  std::shared_ptr<Job> Perform(ActionHandler&) override { throw Foreign{}; }
};

// The per-thread state of the tests' environments.
inline thread_local int thread_value = 0;

class ValueAccessor final : public ThreadEnvironmentAccessor {
 public:
  // An environment holding it cannot be applied.
  static constexpr int kRefused = 666;

  std::shared_ptr<ThreadEnvironment> Capture() override { return Holding(thread_value); }

  static std::shared_ptr<ThreadEnvironment> Holding(int value) {
    return std::make_shared<Environment>(value);
  }

 private:
  class Environment final : public ThreadEnvironment {
   public:
    explicit Environment(int value) : value_(value) {}

    void Apply() override {
      if (value_ == kRefused) throw std::runtime_error("refused");
      thread_value = value_;
    }
    void Leave() override { thread_value = -1; }
    void Restore() override { thread_value = value_; }
    std::shared_ptr<ThreadEnvironment> Capture() override { return Holding(value_); }

   private:
    const int value_;
  };
};

// Runs each function on a thread of its own, as nearly at once as can be, and waits for all.
inline void Race(std::initializer_list<std::function<void()>> functions) {
  std::atomic<std::size_t> absent = functions.size();
  std::vector<std::jthread> threads;
  for (const auto& function : functions) {
    threads.emplace_back([&] {
      // Spinning lines the threads up; a busy machine is not worth spinning on for long.
      --absent;
      for (int spin = 0; absent != 0 && spin < 20'000; ++spin) continue;
      function();
    });
  }
}

}  // namespace Async
