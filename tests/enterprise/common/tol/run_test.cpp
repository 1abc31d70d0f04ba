/*
 * Runs scripted commands in fake activities and checks the order of a run's steps, what it hands
 * to its context and how it words a failure. The fixture brings a command, an activity, an agent
 * and a trace recorder. A test sets the command's hooks, calls Run and then looks at the returned
 * chain of errors, at the activity and at the traces. Some tests run one command several times, so
 * what a run leaves behind in the command or the activity matters to the next.
 */
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "enterprise/common/tol/command/activity_context_stub.h"
#include "fixture.h"

namespace Tol::Test {
namespace {

using testing::ElementsAre;

// Activity data holds the agent's name under this key, and the wording of a failure copies it into
// the AgentName field.
constexpr char kAgentNameKey[] = "{ABD33027-EF4E-487e-83C3-E632AD9F8B4B}";

Common::Error Chain(const Codes& codes) {
  Common::Error chain;
  // Goes from the last code to the first, wrapping what it has so far, so the first code ends up
  // outermost: {1, 2} gives error 1 with error 2 beneath it. An empty list gives an empty error.
  std::for_each(codes.rbegin(), codes.rend(),
                [&](Common::ErrorCode code) { chain = MakeError(code).SetSubError(chain); });
  return chain;
}

// The head record's fields as "name=value ...", without the module.
std::string FieldsOf(const Common::Error& error) {
  const Common::ErrorRecord& record = *error.Head();
  std::string fields;
  for (const std::string& name : Common::ListFieldNames(record)) {
    // The field is asked for in both widths. A wide value is marked, as in "UserName=u:ann,", and
    // a narrow one is not, so the expected texts also fix the width of a field.
    const char* narrow = record.GetNarrowField(name.c_str());
    const char16_t* wide = record.GetWideField(name.c_str());
    fields += name;
    if (name != "$module")
      fields += (wide ? "=u:" + Common::ToUtf8(wide) : "=" + std::string(narrow)) + ",";
  }
  return fields;
}

// Can serve as its own user, whose name cannot be read because GetName fails with 9. With the flag
// off, the user is that of the base activity, "ann" in the table below.
class AnonymousActivity : public Host::Activity, ActivityUser {
 public:
  using Activity::Activity;

  ActivityUser* GetUser() override { return anonymous ? this : Activity::GetUser(); }

  bool anonymous = true;

 private:
  void Reserved1() override {}
  Common::Error GetName(Common::String&) const override { return MakeError(9); }
};

using Running = CommandTest;

TEST_F(Running, GoesThroughItsStepsInsideTheContextAndHandsOverTheResult) {
  std::vector<std::string> steps;
  // Notes a step and whether the context already had its details by then. The expected list thus
  // shows that the details are set after the "before" step and ahead of the links.
  const auto note = [&](const char* step) {
    EXPECT_EQ(&command_.GetActivityContext(), &activity_) << step;
    steps.push_back(step + std::string(activity_.Details() ? " after details" : ""));
  };
  command_.details = Units().CreateComposite();
  command_.before_run = [&] { note("before"); };
  command_.links = [&](auto&) { note("links"); };
  command_.locks = [&](auto&) { note("locks"); };
  command_.logic = [&] {
    note("logic");
    return Record("Answer", Units().CreateString(u"42"));
  };

  ASSERT_FALSE(command_.Run(activity_));

  EXPECT_THAT(steps, ElementsAre("before", "links after details", "locks after details",
                                 "logic after details"));
  ASSERT_TRUE(activity_.Result());
  EXPECT_EQ(TextAt(*activity_.Result(), "Answer"), u"42");
  // Outside a run the command refers to the stub, so the activity may go away once Run has
  // returned.
  EXPECT_EQ(&command_.GetActivityContext(), &ActivityContextStub::Instance());
  // An error is the wanted answer here: nothing is left to pop, since the run has withdrawn its
  // handler.
  EXPECT_TRUE(activity_.PopCancelHandler()) << "the run left its handler behind";

  // A run without a result or details leaves the context alone.
  command_.details = nullptr;
  command_.logic = [] { return nullptr; };
  ASSERT_FALSE(command_.Run(activity_));
  EXPECT_TRUE(activity_.Result());
  EXPECT_TRUE(activity_.Details());
}

TEST_F(Running, TheFirstRuleThatAppliesWordsTheResult) {
  struct Wording {
    Common::ErrorCode code;
    // Tells apart rules that share a code and a text: a failure without activity data is placed at
    // 508, one with data at 515.
    std::uint32_t line;
    Common::String text;
    std::string fields;
  };
  const std::string id = std::string("CommandID=") + kIdText + ",";
  const Common::String failure = u"TOL: Failed to execute the command. Title";
  const Wording cancelled{0x1350032, 502, u"The activity has been canceled.", id + "$module"};
  const Wording by_ann{0x135005E, 495, u"The activity has been canceled by user 'ann'.",
                       id + "UserName=u:ann,$module"};
  const Wording failed{0x1350016, 508, failure, id + "$module"};
  const Wording failed_on_pc{0x1350016, 515, failure, id + "AgentName=u:pc-1,$module"};
  const Wording failed_nameless{0x1350016, 515, failure, id + "AgentName=u:,$module"};
  const Wording* const unchanged = nullptr;

  const std::shared_ptr named = Record(kAgentNameKey, Units().CreateString(u"pc-1"));
  // Data without the agent's key still yields an AgentName field, but an empty one, whereas no
  // data at all yields no such field.
  const std::shared_ptr unnamed = Record("Other", Units().CreateString(u"x"));

  enum Cancel { kNever, kBeforeRun, kDuringLogic };
  // NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): the columns read in this order.
  const struct {
    const char* name;
    Codes thrown;
    const Wording* expected;
    Cancel cancel = kNever;
    std::shared_ptr<const Por::View::Unit> data = nullptr;
    bool anonymous = false;
  } cases[] = {
      {"cancelled deep inside", {1, 2, 0x1350032}, unchanged},
      {"cancelled twice over", {1, 0x1350032}, unchanged, kDuringLogic},
      {"first outcome", {1, 0x1350046}, unchanged},
      {"second outcome", {0x135004C, 2}, unchanged},
      {"cancellation beats an outcome", {0x1350046}, &by_ann, kDuringLogic},
      {"cancelled by nobody", {1}, &cancelled, kDuringLogic, nullptr, true},
      {"cancelled before the logic", {}, &by_ann, kBeforeRun},
      {"no activity data", {1, 2}, &failed},
      {"a user's cancellation is no outcome", {0x135005E}, &failed_on_pc, kNever, named},
      {"no agent name", {1}, &failed_nameless, kNever, unnamed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnonymousActivity activity(&agent_.Components(), u"ann", c.data);
    activity.anonymous = c.anonymous;
    const Common::Error thrown = Chain(c.thrown);
    Scripted command;
    command.logic = [&]() -> Por::UnitPtr {
      // Cancelling from inside the logic makes the activity already cancelled when the error
      // leaves it.
      if (c.cancel == kDuringLogic) activity.Cancel();
      thrown.Throw();
    };
    if (c.cancel == kBeforeRun) activity.Cancel();

    const Common::Error result = command.Run(activity);

    EXPECT_EQ(command.executions, c.cancel == kBeforeRun ? 0 : 1);
    if (c.expected == unchanged) {
      // Heads are compared by identity, so the very record that was thrown has to come out, not an
      // equal one.
      EXPECT_EQ(result.Head(), thrown.Head());
      continue;
    }
    ASSERT_EQ(result.Code(), c.expected->code);
    EXPECT_EQ(result.Message(), c.expected->text);
    EXPECT_EQ(FieldsOf(result), c.expected->fields);
    EXPECT_EQ(result.Head()->Location.line, c.expected->line);
    // The original chain stays beneath the new wording. In the row without codes nothing was
    // thrown, and both heads are null.
    EXPECT_EQ(result.SubError().Head(), thrown.Head());
  }
}

TEST_F(Running, AnErrorThatTheLogicReturnsCountsAsThrown) {
  // Overrides Execute itself and returns the error instead of throwing it. The run still has to
  // wrap it, with 7 beneath 0x1350016.
  struct : Identified<CommandBase> {
    Common::Error Execute(ActivityContext&) override { return MakeError(7); }
  } command;
  EXPECT_THAT(CodesOf(command.Run(activity_)), ElementsAre(0x1350016, 7));
}

TEST_F(Running, SaysWhichComponentIsMissingOrWrong) {
  // Each of these is put under the ID of the other, 185 for connectivity and 527 for locks, so the
  // component is found but the cast fails.
  Host::LockManager locks;
  Host::ConnectivityProvider connectivity;
  const struct {
    Runtime::ComponentId id;
    Common::ErrorCode cause;
    Common::DynamicCaster* component;
    Common::String text;
  } cases[] = {
      {185, 0xAC0002, nullptr, u"Cannot find a component with ID '185'."},
      {527, 0xAC0002, nullptr, u"Cannot find a component with ID '527'."},
      {185, 0x17E0019, &locks,
       u"Invalid cast of component with ID '185' to interface 'N7Runtime20ConnectivityProviderE'."},
      {527, 0x17E0019, &connectivity,
       u"Invalid cast of component with ID '527' to interface 'N7Locking11LockManagerE'."},
  };
  for (const auto& c : cases) {
    Host::Agent agent;
    // Replaces one component of an otherwise usable agent, so that the error can only concern this
    // ID. Null stands for a missing component.
    agent.Components().Set(c.id, c.component);
    Host::Activity activity(&agent.Components());

    const Common::Error result = command_.Run(activity);

    EXPECT_THAT(CodesOf(result), ElementsAre(0x1350016, c.cause));
    EXPECT_EQ(result.SubError().Message(), c.text);
  }
  EXPECT_EQ(command_.executions, 0);
}

TEST_F(Running, FailsInAContextThatCannotServeIt) {
  Host::Activity without_components(nullptr);
  EXPECT_THAT(CodesOf(command_.Run(without_components)), ElementsAre(0x1350016, 0x17E0013));
  EXPECT_THAT(CodesOf(command_.Run(ActivityContextStub::Instance())),
              ElementsAre(0x1350016, 0x1350002));

  struct Refusing : Host::Activity {
    using Activity::Activity;
    Common::Error PushCancelHandler(CancelHandler*) override { return MakeError(7); }
  } refusing(&agent_.Components());
  EXPECT_THAT(CodesOf(command_.Run(refusing)), ElementsAre(0x1350016, 7));

  EXPECT_EQ(command_.executions, 0);
  // Popping a handler that is not there leaves a trace, as the next test shows, so an empty list
  // proves that the run does not pop what it failed to push.
  EXPECT_THAT(traces_.Entries(), testing::IsEmpty()) << "a refused handler was popped";
}

TEST_F(Running, AHandlerThatCannotBeWithdrawnIsOnlyTraced) {
  command_.logic = [&] {
    // Takes away the run's handler, so the run's own attempt at the end fails. The result stays a
    // success and the failure leaves one trace.
    activity_.PopCancelHandler();
    return nullptr;
  };
  EXPECT_FALSE(command_.Run(activity_));
  ASSERT_EQ(traces_.Entries().size(), 1U);
  EXPECT_EQ(traces_.Entries()[0].level, 1U);
}

TEST_F(Running, LetsOutForeignExceptionsAndErrorsMetWhileWordingTheResult) {
  // The exception is no Common::Error and so passes through Run unwrapped, but the context and the
  // cancel handler must be restored on this path too.
  command_.logic = []() -> Por::UnitPtr { throw std::runtime_error("foreign"); };
  EXPECT_THROW(command_.Run(activity_), std::runtime_error);
  EXPECT_EQ(&command_.GetActivityContext(), &ActivityContextStub::Instance());
  EXPECT_TRUE(activity_.PopCancelHandler()) << "the run left its handler behind";

  // Without components the run fails, and wording that failure reads the agent's name, which is a
  // number here. The second error replaces the first and leaves Run as an exception.
  Host::Activity numbered(nullptr, u"ann", Record(kAgentNameKey, Units().CreateDWord(1)));
  EXPECT_THAT(CodesOf(Testing::ErrorOf([&] { command_.Run(numbered); })),
              ElementsAre(0xFA0018, 0xFA000A));

  // The mark outlasts its run, and the stub has no user.
  activity_.Cancel();
  EXPECT_EQ(command_.Run(activity_).Code(), 0x135005EU);
  // In an earlier test the unmarked command returns 0x1350016 with 0x1350002 beneath it from the
  // same context. Here the mark makes the wording ask for the user, and the stub's error escapes.
  EXPECT_EQ(Testing::ErrorOf([&] { command_.Run(ActivityContextStub::Instance()); }).Code(),
            0x1350002U);
}

TEST_F(Running, AddsTheCategoryToACopyOfTheDetails) {
  command_.details = Record("Key", Units().CreateString(u"value"));
  command_.business = false;

  ASSERT_FALSE(command_.Run(activity_));

  EXPECT_EQ(TextAt(*activity_.Details(), "Key"), u"value");
  EXPECT_EQ(TextAt(*activity_.Details(), "Specific"), u"Infrastructural");
  // The command may offer the same details again, so its own tree must not have gained the
  // category.
  EXPECT_FALSE(Por::Util::FindProperty(*command_.details, "Specific"));
}

TEST_F(Running, PassesOnDetailsThatHaveACategoryOrCannotTakeOne) {
  // The key's presence is enough: even a number under "Specific" keeps the category from being
  // added. Equal pointers show that no copy was made.
  command_.details = Record("Specific", Units().CreateDWord(1));
  ASSERT_FALSE(command_.Run(activity_));
  EXPECT_EQ(activity_.Details(), command_.details.get());

  command_.details = Units().CreateDWord(1);
  ASSERT_FALSE(command_.Run(activity_));
  EXPECT_EQ(activity_.Details(), command_.details.get());

  const auto entries = traces_.Entries();
  // One entry for two runs: the details that had a category left no trace, and the number, which
  // cannot hold properties, left this one.
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_EQ(entries[0].level, 1U);
  EXPECT_EQ(entries[0].code, 0x135002EU);
  EXPECT_EQ(entries[0].text,
            "TOL: The details of 'Description' are incorrect. The details have been skipped.");
}

}  // namespace
}  // namespace Tol::Test
