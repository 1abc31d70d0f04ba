/*
 * Registers two logging accessors and checks the order in which a composite registry and a
 * ThreadEnvironmentScope call them. Each call appends its letter and the name of the part, so
 * Capture on part 1 logs "C1 ".
 */
#include <string>

#include "doubles.h"
#include "enterprise/common/async/service/detail/composite_thread_environment.h"

namespace Async {
namespace {

// An accessor that is also the environment which it captures.
class Logger final : public ThreadEnvironmentAccessor, public ThreadEnvironment {
 public:
  Logger(char name, std::string& log) : name_(name), log_(log) {}

  void Apply() override { Log('A'); }
  void Leave() override { Log('L'); }
  void Restore() override { Log('R'); }
  std::shared_ptr<ThreadEnvironment> Capture() override {
    Log('C');
    return std::make_shared<Logger>(name_, log_);
  }

 private:
  void Log(char operation) { log_ += {operation, name_, ' '}; }

  const char name_;
  std::string& log_;
};

TEST(ThreadEnvironmentScope, VisitsAllPartsInTheOrderOfRegistration) {
  std::string log;
  Detail::CompositeThreadEnvironmentRegistry registry;
  registry.Register(std::make_unique<Logger>('1', log));
  registry.Register(std::make_unique<Logger>('2', log));
  const auto environment = registry.Capture()->Capture();
  // The registry captures both parts, and capturing the resulting environment captures both again.
  EXPECT_EQ(std::exchange(log, ""), "C1 C2 C1 C2 ");

  { const ThreadEnvironmentScope nothing(registry, nullptr); }
  { const ThreadEnvironmentScope scope(registry, environment); }
  // The scope saves the thread's own environment, applies the given one, and on exit leaves it and
  // restores the saved one. The log shows a single such pass, so the scope with a null environment
  // called no part.
  EXPECT_EQ(log, "C1 C2 A1 A2 L1 L2 R1 R2 ");
}

}  // namespace
}  // namespace Async
