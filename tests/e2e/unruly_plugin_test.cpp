// Plug-ins of another module that do what their interface allows but should not. A failure fails
// its stage alone, and beside a sound one it is traced and the sound one's backup goes on. An
// exception that is not an error leaves the stage either way, and reaches the agent.

#include <gmock/gmock.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/archive_files.h"
#include "e2e/loaded_library.h"
#include "support/errors.h"
#include "support/files.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::Pair;

constexpr Common::ErrorCode kCommandFailed = 0x1350016;
constexpr const Host::Stage* kPluginStages[] = {&Host::kPrepare, &Host::kAfterSnapshot,
                                                &Host::kCommit};

class UnrulyPlugin : public testing::Test {
 protected:
  UnrulyPlugin() { library_.LoadUnrulyPlugin(); }

  StageOutcome Run(const Host::Stage& stage, std::vector<std::string> applications) {
    plan_.applications = std::move(applications);
    return library_.Run(stage, plan_);
  }

  // Every stage that meets the plug-ins succeeds, and each traces what `traced` matches.
  void SucceedWithTrace(std::vector<std::string> applications, const std::string& traced) {
    for (const Host::Stage* stage : kPluginStages) {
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

}  // namespace
}  // namespace Testing
