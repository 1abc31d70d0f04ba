/*
 * Follows a command from the add-on that supplies its factory, through the factory that builds it
 * from an argument, to the result of its run. Echo is the typed command of the normal path, and
 * DirectFactory shows the path on which MakeCommand alone decides what is made. SampleAddon logs
 * the calls of its hooks, so that the tests can tell when a factory is made, kept or dropped.
 * Failures are checked by their chains of codes, outermost first.
 */
#include <string>
#include <vector>

#include "enterprise/common/tol/command/base_factory_addon.h"
#include "enterprise/common/tol/command/typified_command.h"
#include "enterprise/common/tol/names.h"
#include "fixture.h"

namespace Tol::Test {
namespace {

using testing::ElementsAre;

// A data-transfer type with one text. It cannot view anything but a composite.
class Note : public Por::BaseObject {
 public:
  Note() = default;
  // Reads the text at once and drops it, so that a unit without it fails while the object is built
  // and not at some later use.
  explicit Note(const Por::ObjectState& state) : BaseObject(state) { GetText(); }

  static Note Of(const Common::String& text, Por::Construction::UnitFactory& factory) {
    return Note(Por::ObjectState(Record("Text", Units().CreateString(text)), factory));
  }
  static Note CreateDefault(Por::Construction::UnitFactory& factory, Por::ErrorHandler*) {
    return Of(u"default", factory);
  }

  Common::String GetText() const { return TextAt(Branch(), "Text"); }
};

class Echo final : public Identified<TypifiedCommand<Note, Note>> {
  Note DoExecute() override {
    EXPECT_EQ(GetUnitFactory(), Por::GetViewUnitFactory());
    // The added mark tells the result from the argument: "default" comes back as "default!".
    return Note::Of(GetParameters().GetText() + u"!", *GetUnitFactory());
  }
};

FactoryDescriptor Descriptor(const char16_t* category = Category::kBusiness) {
  return {kId, kDefaultQueue, 2, category};
}

// Makes its command, if any, from the argument directly.
class DirectFactory final : public BaseCommandFactory {
 public:
  DirectFactory() : BaseCommandFactory(Descriptor(Category::kSystem)) {}

  std::unique_ptr<CommandLogic> MakeCommand(const Por::View::Unit& argument) override {
    // A null pointer here is an answer and not an error, as the holder test below relies on.
    return Por::Util::IsComposite(argument) ? std::make_unique<Scripted>() : nullptr;
  }
};

class SampleAddon final : public BaseFactoryAddon {
 public:
  std::string GetName() const override { return "Sample"; }

  // Tests replace this to make the first step throw or give nothing. MakeFactory is asked only
  // when it returns null.
  std::function<std::unique_ptr<BaseCommandFactory>()> create = [] {
    return std::make_unique<Factories::Basic<Echo>>(Descriptor());
  };
  std::vector<std::string> calls;
  Runtime::ComponentManager* made_for = nullptr;

 private:
  std::unique_ptr<BaseCommandFactory> CreateFactory() override {
    // Noted before create runs, so a call that throws is in the list as well.
    calls.emplace_back("create");
    return create();
  }
  std::unique_ptr<CommandFactory> MakeFactory(Runtime::ComponentManager* components) override {
    calls.emplace_back("make");
    made_for = components;
    return std::make_unique<DirectFactory>();
  }
  void OnReleaseFactory() override { calls.emplace_back("release"); }
};

using Factory = CommandTest;

TEST_F(Factory, TakesARequestFromTheAddonToTheResult) {
  SampleAddon addon;
  // Starts from the Addon base, so the factory interface has to be found by the look-up and not
  // through the static type.
  auto* source = Common::FindInterface<FactoryAddon>(static_cast<Core::Addon&>(addon));
  CommandFactory* factory = nullptr;
  ASSERT_FALSE(source->GetFactory(&agent_.Components(), factory));
  EXPECT_EQ(factory->GetCommandId(), kId);
  EXPECT_EQ(factory->GetQueueName(), "default_queue");
  EXPECT_EQ(factory->GetNumber(), 2);
  EXPECT_TRUE(factory->IsBusiness());

  // The default argument comes from Note::CreateDefault and holds the text "default".
  auto argument = factory->BuildDefaultArgument();
  const auto command = Host::CreateCommand(*factory, *argument);
  Por::Util::DeleteProperty(*argument, "Text");  // The command has its own copy.
  ASSERT_FALSE(command->Run(activity_));

  EXPECT_EQ(TextAt(*activity_.Result(), "Text"), u"default!");
  // The details keep the argument as it was given, without the mark that the logic adds.
  EXPECT_EQ(TextAt(At(*activity_.Details(), "Argument"), "Text"), u"default");
  EXPECT_EQ(TextAt(*activity_.Details(), "Specific"), u"Business");
}

TEST_F(Factory, ACommandWithoutAnArgumentDescribesItselfButFailsToRun) {
  // Made directly and not by a factory, so it has no argument. GetInfo does not need one, but Run
  // does and fails with 0xFA0001 beneath the general 0x1350016.
  Echo command;

  const CommandInfo info = command.GetInfo();
  EXPECT_EQ(info.Id, kId);
  EXPECT_EQ(info.Title, u"Title");
  EXPECT_EQ(info.Description, u"Description");
  EXPECT_EQ(TextAt(*info.Details, "Specific"), u"Business");

  EXPECT_THAT(CodesOf(command.Run(activity_)), ElementsAre(0x1350016, 0xFA0001));
}

TEST_F(Factory, AFailureLeavesTheHolderAsItWas) {
  Factories::Basic<Echo> factory(Descriptor());
  std::unique_ptr<CommandLogic> holder = std::make_unique<Scripted>();
  const CommandLogic* before = holder.get();

  // A nil unit cannot be viewed as a Note, so the construction fails. The command already in the
  // holder must survive, which the pointer taken before shows.
  const Common::Error error = factory.CreateCommand(*Units().CreateNil(), holder);

  ASSERT_THAT(CodesOf(error), ElementsAre(0x1350015, 0xFA000A));
  EXPECT_EQ(Common::ToUtf8(error.Message()),
            std::string("TOL: A command with ID = '") + kIdText + "' was not created.");
  EXPECT_EQ(error.Head()->GetNumberField("TraceLevel"), 1U);
  EXPECT_EQ(holder.get(), before);
}

TEST_F(Factory, WithoutNewCommandTheHolderGetsWhateverMakeCommandGives) {
  DirectFactory factory;
  EXPECT_FALSE(factory.IsBusiness());
  std::unique_ptr<CommandLogic> holder;

  EXPECT_FALSE(factory.CreateCommand(*Units().CreateComposite(), holder));
  EXPECT_TRUE(holder);
  // Success with nothing made: the null from MakeCommand replaces the command that the call before
  // put into the holder.
  EXPECT_FALSE(factory.CreateCommand(*Units().CreateNil(), holder));
  EXPECT_FALSE(holder);
}

TEST_F(Factory, TheAddonKeepsItsFactoryUntilItIsReleasedButNotAFailure) {
  SampleAddon addon;
  CommandFactory* first = nullptr;
  // The exception comes back as an error and no factory is kept. The release that follows still
  // reaches the hook, which accounts for the first "create", "release" in the list.
  addon.create = []() -> std::unique_ptr<BaseCommandFactory> { throw MakeError(7); };
  EXPECT_EQ(addon.GetFactory(nullptr, first).Code(), 7U);
  EXPECT_FALSE(first);
  addon.ReleaseFactory();

  // With null from the first step the add-on falls back to MakeFactory, hence "create", "make".
  addon.create = [] { return nullptr; };
  CommandFactory* second = nullptr;
  EXPECT_FALSE(addon.GetFactory(&agent_.Components(), first));
  // Served from the kept factory: no further hook is called, and the null components do not
  // replace those that the factory was made for.
  EXPECT_FALSE(addon.GetFactory(nullptr, second));
  EXPECT_TRUE(first);
  EXPECT_EQ(second, first);
  EXPECT_EQ(addon.made_for, &agent_.Components());

  // Drops the kept factory, so the next request goes through both steps again.
  addon.ReleaseFactory();
  EXPECT_FALSE(addon.GetFactory(nullptr, second));
  EXPECT_THAT(addon.calls,
              ElementsAre("create", "release", "create", "make", "release", "create", "make"));
}

}  // namespace
}  // namespace Tol::Test
