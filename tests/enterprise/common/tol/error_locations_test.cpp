// The outcomes of a run reach the agent's logs and results with the locations that it knows.

#include <memory>
#include <string>

#include "agent_log.h"
#include "core/common/dynamic_caster.h"
#include "enterprise/common/tol/command/activity_context_stub.h"
#include "enterprise/common/tol/command/base_factory.h"
#include "enterprise/common/tol/names.h"
#include "ext/include/locking/lock_manager.h"
#include "fixture.h"
#include "host/agent/connectivity_provider.h"
#include "support/error_sites.h"

namespace Tol::Test {
namespace {

constexpr char kCommandSource[] = "enterprise/common/tol/command/command";

// A lock manager that refuses "refused" and grants every other lock, whose release then throws.
class FaultyLocks final : public Locking::LockManager, public Common::DynamicCasterImpl {
 public:
  // Makes the LockManager interface known to the dynamic cast with which a component look-up ends.
  FaultyLocks() { Register<Locking::LockManager>(this); }

  std::shared_ptr<Locking::Lock> CreateLock(Common::String resource) override {
    return std::make_shared<Lock>(std::move(resource));
  }

 private:
  // One object plays the lock, the request for it and the held lock, so it must be owned by a
  // shared_ptr for shared_from_this to work.
  class Lock final : public Locking::Lock,
                     public Locking::Acquisition,
                     public Locking::HeldLock,
                     public std::enable_shared_from_this<Lock> {
   public:
    explicit Lock(Common::String resource) : resource_(std::move(resource)) {}

    Common::String GetResource() const override { return resource_; }
    void SetParameter(Common::String) override {}
    void Reserved3() override {}
    void Reserved4() override {}
    // Answers the acquirer before it returns, so the caller learns the outcome before it has the
    // acquisition in its hands.
    std::shared_ptr<Acquisition> Acquire(std::shared_ptr<Locking::Acquirer> acquirer) override {
      if (resource_ == u"refused") {
        acquirer->OnError(resource_, MakeError(7));
      } else {
        // OnAcquired takes a non-const reference to a pointer of exactly this type, so a named
        // variable is needed.
        std::shared_ptr<HeldLock> held = shared_from_this();
        acquirer->OnAcquired(held);
      }
      return shared_from_this();
    }
    void Cancel() override {}

    Common::String GetName() const override { return resource_; }
    void Release() override { throw MakeError(7); }

   private:
    const Common::String resource_;
  };
};

// Fails to make its command.
class FailingFactory final : public BaseCommandFactory {
 public:
  FailingFactory() : BaseCommandFactory({kId, kDefaultQueue, 2, Category::kBusiness}) {}

  std::unique_ptr<CommandLogic> MakeCommand(const Por::View::Unit&) override { throw MakeError(7); }
};

// The first record of the chain with the code.
Common::Error Find(Common::Error error, Common::ErrorCode code) {
  while (error && error.Code() != code) error = error.SubError();
  // Empty if the chain ends without the code.
  return error;
}

class CommandErrors : public CommandTest {
 protected:
  // The error traced with the code, or none.
  Common::Error Traced(Common::ErrorCode code) const {
    // Compares the outermost code of each entry and does not search the chain below it, as Find
    // does. The first match wins.
    for (const auto& entry : traces_.Entries()) {
      if (entry.error.Code() == code) return entry.error;
    }
    return {};
  }
};

TEST_F(CommandErrors, KeepTheirFixedLocations) {
  // The stub activity cannot serve a run. The failure carries 0x1350002 further down its chain,
  // which the table digs out with Find.
  const Common::Error unserved = command_.Run(ActivityContextStub::Instance());

  // The record with the text "pc" makes the difference to the run before: this failure is built by
  // MakeFailResultWithName, the other by MakeFailResult.
  Host::Activity named(
      &agent_.Components(), u"ann",
      Record("{ABD33027-EF4E-487e-83C3-E632AD9F8B4B}", Units().CreateString(u"pc")));
  command_.logic = []() -> Por::UnitPtr { throw MakeError(7); };
  const Common::Error failed = command_.Run(named);
  // Puts back logic that succeeds, so that each of the following runs meets just the trouble set
  // up for it.
  command_.logic = [] { return nullptr; };

  // A number in place of a composite is traced as 0x135002E, and the run succeeds nevertheless.
  command_.details = Units().CreateDWord(1);
  EXPECT_FALSE(command_.Run(activity_));
  command_.details = nullptr;

  // The agent is handed a bare pointer, so this object has to outlive every later run in the test.
  FaultyLocks locks;
  agent_.Components().Set(527, &locks);
  // The lock is granted and the logic runs. The throw comes at the release, where it is traced as
  // 0x1350047 and leaves the result a success.
  command_.locks = [](LockList& list) { list.AddLock({u"granted", {}}); };
  EXPECT_FALSE(command_.Run(activity_));
  // A refusal, unlike a failed release, fails the run, so its record is looked for in the result
  // and not in the traces.
  command_.locks = [](LockList& list) { list.AddLock({u"refused", {}}); };
  const Common::Error refused = command_.Run(activity_);

  std::unique_ptr<CommandLogic> holder;
  // The argument does not matter, since MakeCommand throws whatever it gets. CreateCommand turns
  // the exception into a returned error.
  const Common::Error not_created = FailingFactory().CreateCommand(*Units().CreateNil(), holder);

  // Has to come last, because the activity stays cancelled for any run after it. The command still
  // declares the lock "refused", yet the result is the cancelled one, as the cancellation is
  // noticed first.
  activity_.Cancel();
  const Common::Error cancelled = command_.Run(activity_);

  Testing::ExpectErrorSites({
      {unserved, 0x1350016, kCommandSource, "MakeFailResult", 508},
      {Find(unserved, 0x1350002), 0x1350002, R"(enterprise\common\tol\utils\not_supported_yet)",
       "NotSupportedYet", 27},
      {failed, 0x1350016, kCommandSource, "MakeFailResultWithName", 515},
      {Traced(0x135002E), 0x135002E, kCommandSource, "ResetSpecific", 821},
      {Traced(0x1350047), 0x1350047, kCommandSource, "Release", 706},
      {Find(refused, 0x1350040), 0x1350040, "enterprise/common/tol/command/async_lock", "OnError",
       41},
      {not_created, 0x1350015, "enterprise/common/tol/command/base_factory", "CreateCommand", 50},
      {cancelled, 0x135005E, kCommandSource, "MakeCancelledResult", 495},
  });
}

TEST_F(CommandErrors, TheLogOfAnAccessPointNamesItsFixedPlace) {
  Host::ConnectivityProvider connectivity;
  agent_.Components().Set(185, &connectivity);
  Common::String name;
  command_.links = [&](Runtime::LinkDefinition& links) {
    // The definition hands back the name it gave the link, which is the key to it in
    // GetMachineLinks below.
    name = links.ByTrustedCertificate(1, u"a");
  };
  // The links are declared during a run, so the map can be asked for this name only afterwards.
  ASSERT_FALSE(command_.Run(activity_));

  // The access point itself is dropped. Just the text logged while it is fetched counts.
  const std::string log =
      AgentLogOf([&] { command_.GetMachineLinks().at(name)->GetAccessPoint(); });

  EXPECT_THAT(log, testing::HasSubstr("(enterprise/common/tol/command/command:188)"));
}

}  // namespace
}  // namespace Tol::Test
