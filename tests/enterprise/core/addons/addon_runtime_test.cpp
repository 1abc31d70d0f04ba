/*
 * Exercises the add-on runtime inside one process, with a registry in the agent's place. Offering
 * an add-on to the registry hands over its environment, which sets the loader provider and the
 * trace threshold for the whole process. Browsing then goes through that provider and calls a
 * handler for the add-ons that have the wanted interface. As both settings are global, the fixture
 * resets them after a test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/common/trace.h"
#include "enterprise/core/addons/impl/addon_impl.h"
#include "enterprise/core/addons/impl/browser.h"
#include "enterprise/core/addons/impl/controller.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"
#include "host/agent/addon_registry.h"
#include "support/errors.h"
#include "support/trace_recorder.h"

namespace Core {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class Greeter {
 public:
  virtual ~Greeter() = default;
  virtual std::string Greet() const = 0;
};

// Has the same shape as Greeter but is a separate type, so an add-on that offers it must be
// skipped on account of its interface alone.
class Other {
 public:
  virtual ~Other() = default;
  virtual std::string Greet() const = 0;
};

template <class Interface>
class Sample final : public AddOnImplBase<Interface> {
 public:
  explicit Sample(std::string name) : name_(std::move(name)) {}

  std::string GetName() const override { return name_; }
  std::int32_t GetVersion() const override { return 1; }
  std::string Greet() const override { return "hello from " + name_; }

 private:
  const std::string name_;
};

std::vector<std::string> BrowseGreetings() {
  struct : AddonHandler<Greeter> {
    void Handle(Greeter& greeter) override { greetings.push_back(greeter.Greet()); }
    std::vector<std::string> greetings;
  } handler;
  // A new browser for each call uses the provider that is set at that moment.
  AddonBrowser().Browse(handler);
  return handler.greetings;
}

class AddonRuntime : public testing::Test {
 protected:
  ~AddonRuntime() override {
    // A provider may be a local of the test that has just ended, so the pointer has to be cleared
    // before another test browses.
    SetAddonLoaderProvider(nullptr);
    Common::SetTraceLevel(Common::TraceLevel::Information);
  }

  Host::AddonRegistry registry_{Common::TraceLevel::FailedStep};
  Testing::TraceRecorder traces_;
};

TEST_F(AddonRuntime, BrowsesTheAddonsThatOfferTheInterfaceInTheAgentsOrder) {
  OfferAddon(registry_, std::make_unique<Sample<Greeter>>("b"));
  OfferAddon(registry_, std::make_unique<Sample<Other>>("skipped"));
  OfferAddon(registry_, std::make_unique<Sample<Greeter>>("a"));

  EXPECT_THAT(BrowseGreetings(), ElementsAre("hello from b", "hello from a"));
  EXPECT_THAT(traces_.Entries(), IsEmpty());  // The same provider thrice is no fault.
}

// The registry was built with FailedStep, which takes effect once an add-on is offered: the text
// at level 2 is dropped and the one at level 3 passes.
TEST_F(AddonRuntime, TheEnvironmentSetsTheTraceThreshold) {
  const Testing::TraceRecorder filtered(/*unfiltered=*/false);
  OfferAddon(registry_, std::make_unique<Sample<Greeter>>("a"));

  Common::TraceText(2, 0, 0, u"below");
  Common::TraceText(3, 0, 0, u"at");

  ASSERT_EQ(filtered.Entries().size(), 1U);
  EXPECT_EQ(filtered.Entries()[0].text, "at");
}

TEST_F(AddonRuntime, WithoutAProviderAssertsAndFindsNothing) {
  EXPECT_THAT(BrowseGreetings(), IsEmpty());
  EXPECT_THAT(traces_.Assertions(),
              ElementsAre("!\"AddonLoaderProviderClient: global instance is not set but someone "
                          "wants to acquire it. using local instance.\""));

  // Even without a provider this chain has a loader to call. It reports the problem as an error
  // from LoadModule.
  const Common::Error error = GetAddonLoaderProvider().CreateLoader({}, {})->LoadModule(u"x");
  EXPECT_EQ(error.Code(), 0xC10001U);
  EXPECT_EQ(error.Message(), u"Null AddonLoader is being used.");
}

TEST_F(AddonRuntime, ASecondProviderAssertsAndReplacesTheFirst) {
  Host::AddonRegistry second(0);
  OfferAddon(registry_, std::make_unique<Sample<Greeter>>("first"));
  OfferAddon(second, std::make_unique<Sample<Greeter>>("second"));

  EXPECT_THAT(traces_.Assertions(), ElementsAre(HasSubstr("is being set more than once")));
  EXPECT_THAT(BrowseGreetings(), ElementsAre("hello from second"));
}

TEST_F(AddonRuntime, ARefusedLoaderIsTracedAndEnumeratesNothing) {
  // Throws instead of returning a loader. Browsing has to go on without one, and the cause, 7, is
  // kept beneath 0xC10004 in the trace.
  struct : AddonLoaderProvider {
    std::shared_ptr<AddonsLoader> CreateLoader(const Common::String&, const std::string&) override {
      throw Testing::MakeError(7);
    }
  } refusing;
  SetAddonLoaderProvider(&refusing);

  EXPECT_THAT(BrowseGreetings(), IsEmpty());

  const auto entries = traces_.Entries();
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_EQ(entries[0].level, 4U);
  EXPECT_EQ(entries[0].text, "Failed to create add-on browser.");
  EXPECT_THAT(Testing::CodesOf(entries[0].error), ElementsAre(0xC10004, 7));
}

TEST_F(AddonRuntime, RunsTheTriggersInOrderEveryTimeAndSkipsNullOnes) {
  struct Trigger : AddonLoadingTrigger {
    explicit Trigger(const char* addon_name) : name(addon_name) {}
    // Makes a new add-on at each run, since ownership passes to the sink. Two triggers run twice
    // therefore leave four add-ons, "baba".
    void Run(AddonSink& sink) override {
      OfferAddon(sink, std::make_unique<Sample<Greeter>>(name));
    }
    const char* name;
  };
  // Triggers are kept for the whole process and nothing here removes them, so a later test that
  // runs them would get these as well.
  AddLoadingTrigger(std::make_unique<Trigger>("b"));
  AddLoadingTrigger(nullptr);
  AddLoadingTrigger(std::make_unique<Trigger>("a"));

  RunLoadingTriggers(registry_);
  RunLoadingTriggers(registry_);

  std::string names;
  for (const auto& addon : registry_.Addons()) names += addon->GetName();
  EXPECT_EQ(names, "baba");
}

}  // namespace
}  // namespace Core
