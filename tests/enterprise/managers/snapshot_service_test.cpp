#include "enterprise/managers/app_backup/guest/snapshot_service.h"

#include <gmock/gmock.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/file/unix/posix_dir.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/dto/application_protection.h"
#include "enterprise/dto/exclusions_info.h"
#include "enterprise/managers/app_backup/guest/dir_archive.h"
#include "enterprise/managers/qado/guest/commands/tracing_progress_control.h"
#include "local_addons.h"
#include "support/allocations.h"
#include "support/errors.h"
#include "support/files.h"
#include "support/scripted_plugin.h"
#include "support/trace_recorder.h"

namespace AppAware {
namespace {

using Drel::Dto::ApplicationOptions;
using Drel::Dto::ApplicationProtectionParameters;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using Testing::ErrorOf;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::Not;
using Names = std::vector<std::string>;

constexpr Common::ErrorCode kInjected = 0x7E000001;

class Snapshots : public testing::Test {
 protected:
  // A plug-in whose calls are logged as "<name>.<call>".
  void AddPlugin(const std::string& name, Names groups, const std::string& failing_call = {}) {
    const auto on_call = [=, this](const std::string& call) {
      calls_.push_back(name + '.' + call);
      if (call == failing_call) throw Testing::MakeError(kInjected);
    };
    addons_.Add(std::make_unique<Testing::ScriptedPlugin>(
        Testing::PluginScript{.name = name, .groups = std::move(groups), .on_call = on_call}));
  }

  template <class T>
  void Set(const Por::Name& key, const T& value) {
    Por::Util::AddProperty(protection_.Branch(), key,
                           Por::Serialization::SerializeToUnit(value, units_), units_);
  }

  std::unique_ptr<CompositeSnaphot> GetSnapshot(const Names& applications,
                                                const std::set<std::string>& groups = {}) {
    calls_.clear();
    Set("Applications", applications);
    return CreateSnapshotService()->GetSnapshot({}, groups, protection_, exclusions_, nullptr);
  }

  // Makes every call that a composite has.
  void CallAll(CompositeSnaphot& snapshot) {
    TracingProgressControl progress;
    snapshot.GatherMetadata(*archive_, progress);
    snapshot.AfterSnapshot(*archive_);
    snapshot.Commit(protection_);
    snapshot.ForwardToAll(nullptr, nullptr);
  }

  Names CallsOf(const std::string& operation) const {
    Names calls = calls_;
    std::erase_if(calls,
                  [&](const std::string& call) { return call.find(operation) == call.npos; });
    return calls;
  }

  Por::Construction::UnitFactory& units_ = Por::GetDefaultUnitFactory();
  ApplicationProtectionParameters protection_ =
      ApplicationProtectionParameters::CreateDefault(units_);
  ConfigurationManagement::ExclusionsInfo exclusions_;
  const Testing::TempDir dir_;
  const std::unique_ptr<ArchiveStorage> archive_ =
      CreateDirectoryArchive(std::make_unique<posix_dir>(dir_.Path()));
  Names calls_;
  Testing::LocalAddons addons_;
};

TEST_F(Snapshots, AreSetUpInLoadingOrderAndCalledInNameOrder) {
  AddPlugin("b", {"y", "x"});
  AddPlugin("unwanted", {"z"});
  AddPlugin("a", {"x"});
  const auto options = ApplicationOptions::CreateDefault(units_);
  Set("ApplicationOptions",
      std::map<std::string, ApplicationOptions>{{"a", options}, {"absent", options}});

  const auto snapshot = GetSnapshot({"a", "b", "b", "A", "absent"});
  EXPECT_EQ(calls_, (Names{"b.SetRuntime", "b.SetCredentials", "b.DiscoverGroups",
                           "b.CreateSnapshot", "b.AddGroup x", "b.AddGroup y",  //
                           "a.SetRuntime", "a.SetCredentials", "a.SetApplicationOptions",
                           "a.DiscoverGroups", "a.CreateSnapshot", "a.AddGroup x"}));
  calls_.clear();
  CallAll(*snapshot);
  EXPECT_EQ(calls_,
            (Names{"a.GatherMetadata", "b.GatherMetadata", "a.AfterSnapshot", "b.AfterSnapshot",
                   "a.Commit", "b.Commit", "a.ForwardedOperation", "b.ForwardedOperation"}));
  EXPECT_THAT(archive_->GetReadOnlyArchive("a")->GetStreamNames(), ElementsAre("x"));
  EXPECT_THAT(archive_->GetReadOnlyArchive("b")->GetStreamNames(), ElementsAre("x", "y"));

  CallAll(*GetSnapshot({}));
  EXPECT_THAT(calls_, IsEmpty());
}

TEST_F(Snapshots, CoverTheSelectedGroupsOrNameTheFirstThatIsMissing) {
  AddPlugin("a", {"masked", "x", "y"});
  AddPlugin("b", {"z"});
  AddPlugin("broken", {"lost"}, "CreateSnapshot");
  exclusions_.ExclusionMasks = {u"masked"};

  GetSnapshot({"a", "b"}, {"y", "z"});
  EXPECT_THAT(CallsOf("AddGroup"), ElementsAre("a.AddGroup y", "b.AddGroup z"));

  const struct {
    Names applications;
    std::set<std::string> groups;
    Common::String missing;
  } cases[] = {
      {{}, {"x"}, u"x"},
      {{"a"}, {"x", "z", "é", "w"}, u"w"},
      {{"a"}, {"masked"}, u"masked"},
      {{"a", "broken"}, {"x", "lost"}, u"lost"},
  };
  for (const auto& test : cases) {
    const auto error = ErrorOf([&] { GetSnapshot(test.applications, test.groups); });
    EXPECT_EQ(error.Code(), 0x02140001u);
    EXPECT_EQ(error.Message(), u"Failed to find application group '" + test.missing + u"'.");
  }
}

TEST_F(Snapshots, PassOnALonePluginsErrorAndTraceThatOfOneAmongSeveral) {
  const struct {
    std::string call;
    bool stays_in;
  } cases[] = {{"SetRuntime", false},     {"SetCredentials", false}, {"DiscoverGroups", false},
               {"CreateSnapshot", false}, {"AddGroup x", true},      {"GatherMetadata", true},
               {"AfterSnapshot", true},   {"Commit", true},          {"ForwardedOperation", true}};
  AddPlugin("sound", {"x"});
  for (const auto& test : cases) {
    SCOPED_TRACE(test.call);
    const std::string failing = "fails in " + test.call;
    AddPlugin(failing, {"x"}, test.call);
    EXPECT_EQ(ErrorOf([&] { CallAll(*GetSnapshot({failing, "absent"})); }).Code(), kInjected);

    const Testing::TraceRecorder traces;
    CallAll(*GetSnapshot({failing, "sound"}));
    EXPECT_THAT(traces.Entries(),
                Contains(FieldsAre(4u, kInjected, testing::_, testing::_)).Times(1));
    EXPECT_EQ(CallsOf("sound.").size(), std::size(cases));
    EXPECT_EQ(CallsOf(failing + ".ForwardedOperation").size(), test.stays_in ? 1u : 0u);
  }
}

TEST_F(Snapshots, NeverSwallowOtherExceptions) {
  AddPlugin("sound", {});
  for (const std::string failing : {"DiscoverGroups", "Commit"}) {
    const auto on_call = [failing](const std::string& call) {
      if (call == failing) throw std::runtime_error("injected");
    };
    addons_.Add(std::make_unique<Testing::ScriptedPlugin>(
        Testing::PluginScript{.name = failing, .on_call = on_call}));
    EXPECT_THROW(CallAll(*GetSnapshot({failing})), std::runtime_error) << failing;
    EXPECT_THROW(CallAll(*GetSnapshot({failing, "sound"})), std::runtime_error) << failing;
  }
}

TEST_F(Snapshots, CompareNamesCaseSensitively) {
  AddPlugin("app", {"x", "X"});
  AddPlugin("App", {"y"});
  const auto options = ApplicationOptions::CreateDefault(units_);
  Set("ApplicationOptions", std::map<std::string, ApplicationOptions>{{"APP", options}});

  CallAll(*GetSnapshot({"app"}, {"x"}));
  EXPECT_THAT(calls_, Each(testing::StartsWith("app.")));
  EXPECT_THAT(calls_, Not(Contains("app.SetApplicationOptions")));
  EXPECT_THAT(CallsOf("AddGroup"), ElementsAre("app.AddGroup x"));
  EXPECT_THAT(archive_->GetApplications(), ElementsAre("app"));
}

TEST_F(Snapshots, KeepTheLastOfTwoPluginsOfOneName) {
  AddPlugin("a", {"first"});
  AddPlugin("a", {"second"});
  CallAll(*GetSnapshot({"a"}));
  EXPECT_THAT(CallsOf("AddGroup"), ElementsAre("a.AddGroup first", "a.AddGroup second"));
  EXPECT_THAT(archive_->GetReadOnlyArchive("a")->GetStreamNames(), ElementsAre("second"));
}

TEST_F(Snapshots, RefuseOptionsOfAnotherType) {
  AddPlugin("a", {});
  const Por::BaseObject entries[] = {{}, Drel::Dto::GuestSystemCredentials::CreateDefault(units_)};
  for (const Por::BaseObject& entry : entries) {
    Set("ApplicationOptions", std::map<std::string, Por::BaseObject>{{"a", entry}});
    const auto error = ErrorOf([&] { GetSnapshot({"a"}); });
    EXPECT_EQ(error.Code(), 0xFA0018u);
    EXPECT_EQ(error.Message(),
              u"POR: Cannot cast from type 'N4Drel3Dto18ApplicationOptionsE' to type "
              u"'N4Drel3Dto18ApplicationOptionsE'.");
    EXPECT_THAT(calls_, Not(Contains("a.SetApplicationOptions")));
  }
}

TEST(TracingProgress, TracesEachOutcomeAndKeepsTheLastValueOfAKey) {
  const Testing::TraceRecorder traces;
  TracingProgressControl progress;
  progress.OnGroupProcessed("dé1", Common::NoError);
  progress.OnGroupProcessed("dé2", Testing::MakeError(kInjected, u"Access denied"));
  progress.OnGroupProcessed(std::string("n\0x\xFF", 4), Common::NoError);
  progress.OnGroupProcessed(std::string("n\0x\xFF", 4), Testing::MakeError(kInjected, u"No"));
  ASSERT_THAT(
      traces.Entries(),
      ElementsAre(
          FieldsAre(2u, 0x02140000u, "The metadata for group 'dé1' has been saved.", testing::_),
          FieldsAre(3u, 0x0214001Au,
                    "Failed to save the metadata for group 'dé2'. Reason: 'Access denied'.",
                    testing::_),
          FieldsAre(2u, 0x02140000u, "The metadata for group 'n\\x00x\\xFF' has been saved.",
                    testing::_),
          FieldsAre(3u, 0x0214001Au,
                    "Failed to save the metadata for group 'n\\x00x\\xFF'. Reason: 'No'.",
                    testing::_)));
  EXPECT_EQ(traces.Entries()[1].error.SubError().Code(), kInjected);

  progress.AddAdditionalContext({{u"a", u"1"}, {u"c", u"4"}});
  progress.AddAdditionalContext({{u"a", u"2"}, {u"b", u"3"}});
  EXPECT_EQ(progress.Context(), (AdditionalContext{{u"a", u"2"}, {u"b", u"3"}, {u"c", u"4"}}));
}

TEST(TracingProgress, MakesNoTextThatNoTracerTakes) {
  const Testing::TraceRecorder filtered(/*unfiltered=*/false);
  const Common::Error failure = Testing::MakeError(kInjected, u"Access denied");
  const std::string group = "a group whose name needs a block of its own";
  TracingProgressControl progress;
  Common::SetTraceLevel(Common::TraceLevel::HandledFailure);
  std::size_t allocations = 0;
  {
    const Testing::AllocationWatch watch;
    progress.OnGroupProcessed(group, Common::NoError);
    progress.OnGroupProcessed(group, failure);
    allocations = watch.Count();
  }
  Common::SetTraceLevel(Common::TraceLevel::Information);
  EXPECT_EQ(allocations, 0U);
  EXPECT_THAT(filtered.Entries(), IsEmpty());
}

}  // namespace
}  // namespace AppAware
