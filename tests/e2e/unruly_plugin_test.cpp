// Plug-ins of another module that do what their interface allows but should not. A failure fails
// its stage alone, and beside a sound one it is traced and the sound one's backup goes on. An
// exception that is not an error leaves the stage either way, and reaches the agent.

#include <gmock/gmock.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/archive_files.h"
#include "e2e/loaded_library.h"
#include "e2e/unruly_ids.h"
#include "enterprise/common/por/serialize/por_serializer.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/dto/application_protection.h"
#include "support/errors.h"
#include "support/files.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Pair;
using Stages = std::span<const Host::Stage* const>;

constexpr Common::ErrorCode kCommandFailed = 0x1350016;
constexpr const Host::Stage* kPluginStages[] = {&Host::kPrepare, &Host::kAfterSnapshot,
                                                &Host::kCommit};
constexpr const Host::Stage* kArchiveStages[] = {&Host::kPrepare, &Host::kAfterSnapshot};

// How a blob begins a trait "A": its marker, then the name as a string of two bytes in UTF-16.
constexpr std::string_view kTraitA("T\x0D\x02\0\0\0A\0", 8);

std::size_t CountOf(std::string_view part, const std::string& text) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != text.npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class UnrulyPlugin : public testing::Test {
 protected:
  UnrulyPlugin() { library_.LoadUnrulyPlugin(); }

  StageOutcome Run(const Host::Stage& stage, std::vector<std::string> applications) {
    plan_.applications = std::move(applications);
    return library_.Run(stage, plan_);
  }

  // Every stage of `stages` succeeds, and each traces what `traced` matches.
  void SucceedWithTrace(std::vector<std::string> applications, const std::string& traced,
                        Stages stages = kPluginStages) {
    for (const Host::Stage* stage : stages) {
      SCOPED_TRACE(stage->name);
      testing::internal::CaptureStderr();
      const StageOutcome outcome = Run(*stage, applications);
      EXPECT_THAT(testing::internal::GetCapturedStderr(), ContainsRegex("\\[4\\] " + traced));
      EXPECT_FALSE(outcome.error) << outcome.error;
      if (stage != &Host::kCommit) {
        EXPECT_THAT(ReadArchiveFiles(metadata_).streams, ElementsAre(Pair("sound/s", "s")));
      }
    }
  }

  // What the throwers throw, with `others` beside them, leaves each stage that meets them and
  // reaches the agent. The library is whole afterwards: nothing stays locked, and the next stage
  // runs.
  void ForeignExceptionsReachTheAgent(const std::vector<std::string>& others) {
    const auto beside_others = [&](const std::string& thrower) {
      std::vector<std::string> applications = others;
      applications.push_back(thrower);
      return applications;
    };
    EXPECT_THROW(Run(Host::kPrepare, beside_others("std_thrower")), std::runtime_error);
    for (const Host::Stage* stage : kPluginStages) {
      bool thrown = false;
      try {
        Run(*stage, beside_others("odd_thrower"));
      } catch (...) {
        thrown = true;
      }
      EXPECT_TRUE(thrown) << stage->name;
    }
    EXPECT_FALSE(Run(Host::kPrepare, {"sound"}).error);
    EXPECT_THAT(ReadArchiveFiles(metadata_).streams, ElementsAre(Pair("sound/s", "s")));
  }

  const TempDir dir_;
  const fs::path metadata_ = dir_ / "metadata";
  Host::BackupPlan plan_{.metadata_path = metadata_.u16string()};
  LoadedLibrary library_;
};

TEST_F(UnrulyPlugin, WithoutASnapshotFailsItsStageAlone) {
  for (const Host::Stage* stage : kPluginStages) {
    SCOPED_TRACE(stage->name);
    const StageOutcome outcome = Run(*stage, {"hollow"});
    EXPECT_EQ(outcome.error.Code(), kCommandFailed) << outcome.error;
    EXPECT_EQ(outcome.error.SubError().Code(), 0x02140006u);
    EXPECT_EQ(outcome.error.SubError().Message(),
              u"The application 'hollow' has returned no snapshot.");
  }
}

TEST_F(UnrulyPlugin, WithoutASnapshotIsLeftOutBesideASoundOne) {
  SucceedWithTrace({"hollow", "sound"}, "error 0x02140006: [^\n]*'hollow'");
}

TEST_F(UnrulyPlugin, ThatThrowsAnythingElseReachesTheAgentAlone) {
  ForeignExceptionsReachTheAgent({});
}

TEST_F(UnrulyPlugin, ThatThrowsAnythingElseReachesTheAgentBesideASoundOne) {
  ForeignExceptionsReachTheAgent({"sound"});
}

TEST_F(UnrulyPlugin, OfTheEmptyNameTakesPartUnderIt) {
  EXPECT_FALSE(Run(Host::kPrepare, {""}).error);
  const ArchiveFiles files = ReadArchiveFiles(metadata_);
  EXPECT_THAT(files.index, testing::HasSubstr("<application application_id=\"\">"));
  EXPECT_THAT(files.streams, ElementsAre(Pair("/e", "e")));
}

TEST_F(UnrulyPlugin, OfANameThatTwoShareGivesWayToTheOtherOne) {
  for (const Host::Stage* stage : {&Host::kPrepare, &Host::kAfterSnapshot}) {
    EXPECT_FALSE(Run(*stage, {"twin", "sound"}).error);
    EXPECT_THAT(ReadArchiveFiles(metadata_).streams,
                ElementsAre(Pair("sound/s", "s"), Pair("twin/second", "second")));
  }
}

// A NaN beside another double, and a composite with a property of the empty name beside one
// without: no order separates either pair, and each trait is still its own.
TEST_F(UnrulyPlugin, GetsOptionsWithEveryNamesakeTraitThatNoOrderSeparates) {
  Por::Construction::UnitFactory& units = Por::GetDefaultUnitFactory();
  const auto options = Drel::Dto::ApplicationOptions::CreateDefault(units);
  Por::UnitPtr unnamed_nil = units.CreateComposite();
  Por::Util::AddProperty(*unnamed_nil, "", units.CreateNil(), units);
  Por::UnitPtr namesakes[] = {units.CreateDouble(std::nan("")), units.CreateDouble(1.0),
                              std::move(unnamed_nil), units.CreateComposite()};
  for (Por::UnitPtr& unit : namesakes) {
    Por::Util::AddTrait(options.Branch(), "A", std::move(unit), units);
  }
  Por::UnitBlob sent;
  Por::Util::WriteUnitBlob(options.Branch(), sent);

  plan_.applications = {"echo"};
  const auto argument = Host::BuildArgument(library_.Factory(Host::kPrepare), plan_);
  Por::Util::AddProperty(
      Por::Util::FindProperty(*argument, "ApplicationOptions")->Unit(), "ApplicationOptions",
      Por::Serialization::SerializeToUnit(
          std::map<std::string, Drel::Dto::ApplicationOptions>{{"echo", options}}, units),
      units);
  const StageOutcome outcome = library_.RunWithArgument(Host::kPrepare, *argument);
  ASSERT_FALSE(outcome.error) << outcome.error;

  // Counted in the bytes as well, since the agent's units would lose the same traits as the
  // library's.
  const std::string echoed = ReadArchiveFiles(metadata_).streams.at("echo/options");
  EXPECT_EQ(CountOf(kTraitA, echoed), std::size(namesakes));
  EXPECT_EQ(echoed, std::string(sent.begin(), sent.end()));
}

TEST_F(UnrulyPlugin, GroupWithoutPathsMatchesEveryMask) {
  const struct {
    std::vector<Common::String> exclusions, inclusions;
    std::vector<std::string> streams;
  } cases[] = {
      {{}, {}, {"bare/bare", "bare/dressed"}},
      {{u"/elsewhere/*"}, {}, {"bare/dressed"}},
      {{}, {u"/elsewhere/*"}, {"bare/bare"}},
  };
  for (const auto& test : cases) {
    plan_.exclusion_masks = test.exclusions;
    plan_.inclusion_masks = test.inclusions;
    EXPECT_FALSE(Run(Host::kPrepare, {"bare"}).error);
    std::vector<std::string> streams;
    for (const auto& [name, contents] : ReadArchiveFiles(metadata_).streams) {
      streams.push_back(name);
    }
    EXPECT_EQ(streams, test.streams);
  }
}

// The causes of a failed stage, from the head of its cause on: their codes and the last one's text.
void ExpectCauses(const StageOutcome& outcome, const std::vector<Common::ErrorCode>& codes,
                  const char16_t* reason) {
  ASSERT_EQ(outcome.error.Code(), kCommandFailed) << outcome.error;
  Common::Error cause = outcome.error;
  for (const Common::ErrorCode code : codes) {
    cause = cause.SubError();
    ASSERT_EQ(cause.Code(), code) << outcome.error;
  }
  EXPECT_EQ(cause.Message(), reason);
}

TEST_F(UnrulyPlugin, WithAStreamIdThatTheIndexCannotCarryFailsItsStageAlone) {
  for (std::size_t i = 0; i < std::size(Unruly::kRefusedIds); ++i) {
    for (const Host::Stage* stage : kArchiveStages) {
      SCOPED_TRACE(std::string(stage->name) + " " + std::to_string(i));
      ExpectCauses(Run(*stage, {"refused_" + std::to_string(i)}), {0x02140005, 0x02140009},
                   Unruly::kRefusedIds[i].reason);
    }
  }
  // Of whose four streams a lenient index kept two, the one that sorts first: "k\xFE".
  ExpectCauses(Run(Host::kPrepare, {"collider"}), {0x02140005, 0x02140009},
               u"The name is not valid UTF-8.");
}

TEST_F(UnrulyPlugin, WithAStreamIdThatTheIndexCannotCarryIsLeftOutBesideASoundOne) {
  for (std::size_t i = 0; i < std::size(Unruly::kRefusedIds); ++i) {
    SucceedWithTrace({"refused_" + std::to_string(i), "sound"},
                     "error 0x02140005: ", kArchiveStages);
  }
  SucceedWithTrace({"collider", "sound"}, "error 0x02140005: ", kArchiveStages);
}

// Read back by the library's own archive and by libxml2: the index gives back each id whole, and
// the stream under it is the one that was written there.
TEST_F(UnrulyPlugin, SavesEveryStreamWhoseIdTheIndexCarriesUnderThatVeryId) {
  const std::set<std::string> ids(Unruly::kFaithfulIds.begin(), Unruly::kFaithfulIds.end());
  StreamContents expected;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const std::string& id : ids) {
    expected[{"faithful", id}] = id;
    entries.emplace_back("faithful", id);
  }
  expected[{"sound", "s"}] = "s";
  entries.emplace_back("sound", "s");

  for (const Host::Stage* stage : kArchiveStages) {
    SCOPED_TRACE(stage->name);
    const StageOutcome outcome = Run(*stage, {"sound", "faithful"});
    ASSERT_FALSE(outcome.error) << outcome.error;
    EXPECT_EQ(ReadArchive(metadata_), expected);
    EXPECT_THAT(ReadIndexWithLibxml2(metadata_), ElementsAreArray(entries));
  }
}

TEST_F(UnrulyPlugin, NamedSoThatTheIndexCannotCarryItFailsEachStageAlone) {
  std::vector<std::pair<std::string, Unruly::Refused>> cases;
  for (const Unruly::Refused& name : Unruly::kRefusedNames) cases.emplace_back(name.text, name);
  cases.emplace_back("changeling", Unruly::kChangelingName);

  for (const auto& [chosen, refused] : cases) {
    for (const Host::Stage* stage : kPluginStages) {
      SCOPED_TRACE(std::string(stage->name) + " " + chosen);
      const StageOutcome outcome = Run(*stage, {chosen});
      ExpectCauses(outcome, {0x0214000A, 0x02140009}, refused.reason);
      EXPECT_THAT(Common::ToUtf8(outcome.error.SubError().Message()),
                  testing::EndsWith("cannot be stored in the metadata index."));
    }
  }
}

TEST_F(UnrulyPlugin, NamedSoThatTheIndexCannotCarryItIsLeftOutBesideASoundOne) {
  for (const Unruly::Refused& name : Unruly::kRefusedNames) {
    SucceedWithTrace({name.text, "sound"}, "error 0x0214000A: ");
  }
  SucceedWithTrace({"changeling", "sound"}, "error 0x0214000A: ");
}

}  // namespace
}  // namespace Testing
