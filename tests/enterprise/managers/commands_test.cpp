/*
 * Runs the commands of the backup stages and the lookup of commands by name against scripted
 * add-ons. In the stage tests the plugin and the environment append to one log, so a single list
 * shows how their calls interleave. An error thrown from a plugin call ends the stage, and the
 * index file on disk tells whether the metadata archive was flushed. The tests of named commands
 * check which add-ons are run, whose result is kept and when an error is raised instead.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "enterprise/common/por/array_utils.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/value_access.h"
#include "enterprise/dto/backup_stages.h"
#include "enterprise/managers/qado/guest/commands/command.h"
#include "enterprise/managers/qado/guest/commands/command_addons.h"
#include "enterprise/managers/qado/guest/commands/named_command.h"
#include "host/agent/component_manager.h"
#include "local_addons.h"
#include "support/errors.h"
#include "support/files.h"
#include "support/scripted_plugin.h"

namespace AppAware {
namespace {

using Por::Util::GetValue;
using Por::Util::UnitsEqual;
using testing::ElementsAre;
using Testing::ErrorOf;
using testing::IsEmpty;
using Names = std::vector<std::string>;
using SharedUnit = std::shared_ptr<Por::Construction::Unit>;

// Thrown by the plugin or a fake command on request, so a test can tell this error from one raised
// by the code under test. NamedCommand::Add also takes it as a result that means "throw".
constexpr Common::ErrorCode kInjected = 0x7E000001;

Por::Construction::UnitFactory& Units() { return Por::GetDefaultUnitFactory(); }

const Por::View::Unit& Child(const Por::View::Unit& unit, const Por::Name& name) {
  return Por::Util::GetProperty(unit, name).Unit();
}

// The real environment, but for a backup control that has something to say. It logs its calls.
class LoggingEnvironment final : public CommandEnvironment {
 public:
  explicit LoggingEnvironment(Names& log) : log_(log) {}

  // The call is logged before it is passed on, so it would appear in the log even if opening
  // failed.
  std::unique_ptr<ArchiveStorage> OpenMetadataArchive(const Common::String& path) override {
    log_.push_back("OpenMetadataArchive");
    return real_->OpenMetadataArchive(path);
  }
  SnapshotService& GetSnapshotService() override { return real_->GetSnapshotService(); }
  // The log entry carries the number the stage asked for, which is how the tests see the choice of
  // server type.
  std::shared_ptr<GenericBackupControl> CreateBackupControl(std::uint32_t server_type) override {
    log_.push_back("server " + std::to_string(server_type));
    return std::make_shared<Control>(log_);
  }

 private:
  struct Control final : GenericBackupControl {
    explicit Control(Names& calls) : log(calls) {}
    void OnPrepare() override { log.push_back("OnPrepare"); }
    void OnCommit() override { log.push_back("OnCommit"); }
    void OnDismiss() override { log.push_back("OnDismiss"); }
    // Both arguments are outputs. The writer ids 7 and 5 are not in ascending order, so a result
    // that sorted them would be noticed.
    void OnAfterSnapshot(Por::Bytes& backup, std::vector<WriterDocument>& writers) override {
      log.push_back("OnAfterSnapshot");
      backup = {1, 2};
      writers = {{7, {3}}, {5, {4}}};
    }

    Names& log;
  };

  Names& log_;
  const std::shared_ptr<CommandEnvironment> real_ = CreateCommandEnvironment();
};

class StageWork : public testing::Test {
 protected:
  StageWork() {
    const auto on_call = [this](const std::string& call) {
      // Setters and CreateSnapshot are left out of the log to keep the expected lists short, but
      // they can still be made to fail. The name is logged before the throw, so a failing call is
      // the last entry.
      if (!call.starts_with("Set") && call != "CreateSnapshot") log_.push_back(call);
      if (call == failing_call_) throw Testing::MakeError(kInjected);
    };
    // The context is read through this when the plugin runs, so a test can set context_ after the
    // fixture has registered the plugin.
    const auto on_gathered = [this](ProgressControl& progress) {
      progress.AddAdditionalContext(context_);
    };
    addons_.Add(std::make_unique<Testing::ScriptedPlugin>(
        Testing::PluginScript{.on_call = on_call, .on_gathered = on_gathered}));

    // The path must lead to the same "meta" directory as index_, or the checks for a written index
    // would look in the wrong place.
    Set("MetadataPath", (dir_ / "meta").u16string());
    Por::Util::AddProperty(parameters_.GetApplicationOptions().Branch(), "Applications",
                           Por::Serialization::SerializeToUnit(Names{"app"}, Units()), Units());
  }

  // Setting a key again replaces its value, which lets one test run a stage with several settings.
  template <class T>
  void Set(const Por::Name& key, const T& value) {
    Por::Util::AddProperty(parameters_.Branch(), key, Units().Create(value), Units());
  }

  // Each run starts with an empty log, no index file and a new add-on, so what is found afterwards
  // comes from this run alone. Removing an index that does not exist is not an error. All stage
  // factories share the signature of CreatePrepareAddOn and can be passed here.
  SharedUnit Execute(decltype(&CreatePrepareAddOn) create) {
    log_.clear();
    std::filesystem::remove(index_);
    const auto addon = create(std::make_shared<LoggingEnvironment>(log_));
    return Common::FindInterface<Command>(*addon)->Execute(parameters_.Branch(), nullptr, {});
  }

  const Testing::TempDir dir_;
  const std::filesystem::path index_ = dir_ / "meta/meta_info.xml";
  // They have the keys of every stage.
  AfterSnapshotStageParameters parameters_ = AfterSnapshotStageParameters::CreateDefault(Units());
  std::string failing_call_;
  AdditionalContext context_;
  Names log_;
  // Declared last and so destroyed first, while the members that the plugin's callbacks reach
  // through this still exist.
  Testing::LocalAddons addons_;
};

TEST_F(StageWork, TakesItsStepsInOrderAndStopsAtAFailure) {
  const std::string discover = "DiscoverGroups";
  const std::string open = "OpenMetadataArchive";
  // Prepare and the stage after the snapshot run the plugin first and the backup control last.
  // Commit works the other way round, so OnCommit has already happened when discovery fails.
  // Dismiss makes no logged plugin call. Cases that do not mention writes_index expect no index: a
  // failure in GatherMetadata comes after the archive was opened, yet nothing is flushed.
  const struct {
    decltype(&CreatePrepareAddOn) stage;
    std::string failing_call;
    Names log;
    bool writes_index = false;
  } cases[] = {
      {CreatePrepareAddOn, "", {discover, open, "GatherMetadata", "server 10", "OnPrepare"}, true},
      {CreatePrepareAddOn, discover, {discover}},
      {CreatePrepareAddOn, "GatherMetadata", {discover, open, "GatherMetadata"}},
      {CreateAfterSnapshotAddOn,
       "",
       {discover, open, "AfterSnapshot", "server 10", "OnAfterSnapshot"},
       true},
      {CreateAfterSnapshotAddOn, discover, {discover}},
      {CreateAfterSnapshotAddOn, "AfterSnapshot", {discover, open, "AfterSnapshot"}},
      {CreateCommitAddOn, "", {"server 10", "OnCommit", discover, "Commit"}},
      {CreateCommitAddOn, discover, {"server 10", "OnCommit", discover}},
      {CreateDismissAddOn, "", {"server 10", "OnDismiss"}},
  };
  for (const auto& test : cases) {
    failing_call_ = test.failing_call;
    const auto error = ErrorOf([&] { Execute(test.stage); });
    // ErrorOf gives code 0 when nothing was thrown.
    EXPECT_EQ(error.Code(), failing_call_.empty() ? 0 : kInjected) << error;
    EXPECT_EQ(log_, test.log);
    EXPECT_EQ(exists(index_), test.writes_index) << testing::PrintToString(test.log);
  }
}

TEST_F(StageWork, AsksForTheGivenServerTypeEvenWhenItIsZero) {
  // An explicit 0 must be told apart from an absent value, which stands for 10.
  Set("ServerType", std::uint32_t{0});
  Execute(CreateDismissAddOn);
  EXPECT_THAT(log_, ElementsAre("server 0", "OnDismiss"));

  Por::Util::DeleteProperty(parameters_.Branch(), "ServerType");
  Execute(CreateDismissAddOn);
  EXPECT_THAT(log_, ElementsAre("server 10", "OnDismiss"));

  // A text is not converted to a number, even when it reads "10". The wrong type is an error and
  // does not fall back to the default.
  Set("ServerType", Common::String(u"10"));
  EXPECT_EQ(ErrorOf([&] { Execute(CreateDismissAddOn); }).Code(), 0xFA000Au);
}

TEST_F(StageWork, ReturnsAdditionalContextOnlyWhenThereIsSome) {
  // With an empty context the result equals the shared default unit, so the property is not
  // written as an empty list.
  EXPECT_TRUE(UnitsEqual(*Execute(CreatePrepareAddOn), PrepareStageResult::GetStaticInstance()));

  context_ = {{u"key", u"value"}};
  const auto result = Execute(CreatePrepareAddOn);
  const auto context = Por::ConstDataAccessor(result.get()).Child("AdditionalContext");
  // The default unit has AdditionalContext as well, marked as Nil, so finding the property is not
  // enough: it has to count as present.
  EXPECT_TRUE(Por::BaseObject::IsValuePresent(context));
  EXPECT_EQ(GetValue<Common::String>(context.Child("key").Unit()), u"value");
}

TEST_F(StageWork, ReturnsTheBackupControlsDocumentsUnlessToldNotTo) {
  // The stage also asks the backup control when this key was never set, as the table of steps
  // above shows. Only an explicit false turns it off.
  Set("GatherVssMetadata", true);
  const auto result = Execute(CreateAfterSnapshotAddOn);
  EXPECT_THAT(GetValue<Por::Bytes>(Child(*result, "BackupDocument")), ElementsAre(1, 2));
  const Por::View::Unit& writers = Child(*result, "WriterDocuments");
  // Stops the test on a wrong size, since the elements 0 and 1 are taken below.
  ASSERT_EQ(Por::GetArraySize(writers), 2u);
  EXPECT_EQ(GetValue<std::uint32_t>(Child(*Por::GetArrayElement(writers, 0), "WriterID")), 7u);
  EXPECT_THAT(GetValue<Por::Bytes>(Child(*Por::GetArrayElement(writers, 1), "Meta")),
              ElementsAre(4));

  Set("GatherVssMetadata", false);
  EXPECT_TRUE(UnitsEqual(*Execute(CreateAfterSnapshotAddOn),
                         AfterSnapshotStageResult::GetStaticInstance()));
  // No "server" entry appears, so the backup control is not even created. The plugin still runs
  // and the archive is still flushed.
  EXPECT_THAT(log_, ElementsAre("DiscoverGroups", "OpenMetadataArchive", "AfterSnapshot"));
  EXPECT_TRUE(exists(index_));
}

class FakeCommand final : public Core::AddOnImplBase<Command> {
 public:
  FakeCommand(std::string name, std::function<SharedUnit()> work)
      : name_(std::move(name)), work_(std::move(work)) {}

  // The bases declare GetName both as const and as non-const, so both must be overridden and
  // agree.
  std::string GetName() const override { return name_; }
  std::string GetName() override { return name_; }
  std::int32_t GetVersion() const override { return 1; }
  SharedUnit Execute(const Por::View::Unit&, Runtime::ComponentManager*,
                     const Common::Credentials&) override {
    return work_();
  }

 private:
  const std::string name_;
  const std::function<SharedUnit()> work_;
};

class NamedCommand : public testing::Test {
 protected:
  // A command that returns `result` as a unit, returns none for 0, and throws for kInjected.
  void Add(const std::string& name, std::uint32_t result) {
    // The name and the result are captured by value because the command outlives this call. The
    // result is recorded before anything else happens, so commands that throw or return nothing
    // show up in executed_ too.
    addons_.Add(std::make_unique<FakeCommand>(name, [=, this]() -> SharedUnit {
      executed_.push_back(result);
      if (result == kInjected) throw Testing::MakeError(kInjected);
      return result ? Units().Create(result) : nullptr;
    }));
  }

  // A run that fails throws inside RunNamedCommand, before the branch is dereferenced.
  std::uint32_t Execute(const std::string& name) {
    return GetValue<std::uint32_t>(*RunNamedCommand(name, parameters_, &components_).branch);
  }

  const BackupStageParameters parameters_ = BackupStageParameters::CreateDefault(Units());
  Host::ComponentManager components_;
  std::vector<std::uint32_t> executed_;
  Testing::LocalAddons addons_;
};

TEST_F(NamedCommand, ExecutesEveryAddonOfExactlyThatNameAndKeepsTheLastResult) {
  Add("Work", 1);
  Add("work", 2);
  // An add-on that has the right name but is not a command, so it must be passed over. "work" and
  // "Work2" check that the comparison respects case and takes no prefix.
  addons_.Add(std::make_unique<Testing::ScriptedPlugin>(Testing::PluginScript{.name = "Work"}));
  Add("Work", 3);
  Add("Work2", 4);
  // The commands with results 1 and 3 both run, in the order they were added, and the last one
  // supplies the value.
  EXPECT_EQ(Execute("Work"), 3u);
  EXPECT_THAT(executed_, ElementsAre(1, 3));
}

TEST_F(NamedCommand, StopsAtAnErrorAndNeedsAComponentManager) {
  Add("Work", kInjected);
  Add("Work", 1);
  // The missing component manager is noticed before any command is run, as the empty list shows.
  EXPECT_EQ(ErrorOf([&] { RunNamedCommand("Work", parameters_, nullptr); }).Code(), 0x17E0013u);
  EXPECT_THAT(executed_, IsEmpty());
  EXPECT_EQ(ErrorOf([&] { Execute("Work"); }).Code(), kInjected);
  // The second "Work" never runs, since the error of the first passes straight through with its
  // code unchanged.
  EXPECT_THAT(executed_, ElementsAre(kInjected));
}

TEST_F(NamedCommand, FailsWithoutAResult) {
  Add("Silent", 0);
  // "Absent" matches no add-on, while "Silent" is run but returns a null unit. Both end in an
  // error that names the command, so a caller never receives an empty result.
  for (const std::string name : {"Absent", "Silent"}) {
    const auto error = ErrorOf([&] { Execute(name); });
    EXPECT_EQ(Common::ErrorCodeModule(error.Code()), 0x0214);
    EXPECT_THAT(Common::ToUtf8(error.Message()), testing::HasSubstr("'" + name + "'"));
  }
}

}  // namespace
}  // namespace AppAware
