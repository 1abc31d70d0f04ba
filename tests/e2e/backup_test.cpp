// Whole stages, run as the agent runs them.

#include <gmock/gmock.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <barrier>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/common/scope_exit.h"
#include "e2e/archive_files.h"
#include "e2e/loaded_library.h"
#include "enterprise/common/por/array_utils.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/value_access.h"
#include "enterprise/dto/backup_stages.h"
#include "support/errors.h"
#include "support/files.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;
using Host::kAfterSnapshot;
using Host::kCommit;
using Host::kDismiss;
using Host::kPrepare;
using testing::ElementsAre;
using testing::Key;
using testing::Pair;

// The outermost code of a stage that fails by itself. A cancelled stage reports another code in
// its place.
constexpr Common::ErrorCode kCommandFailed = 0x1350016;
constexpr Common::ErrorCode kInjected = 0x7E000001;

// Gives each test its own directory, a library with the SQLite plug-in loaded, and a plan that
// covers data_. Tests change plan_ before they run a stage, and go through Succeed or Fail when
// the outcome is simple.
class Backup : public testing::Test {
 protected:
  Backup() { library_.LoadSqlitePlugin(); }

  // It stays open, as its application would keep it, so its changes stay in the log.
  void CreateDatabase(const fs::path& file, const std::string& sql) {
    fs::create_directories(file.parent_path());
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
    // Stored before the script runs, so that the connection is closed even if the script fails.
    // Closing the last connection to a database would checkpoint its log and delete it.
    databases_.emplace_back(database, sqlite3_close);
    // The page size must be set first, because SQLite cannot change it once the database is in WAL
    // mode.
    const std::string script = "PRAGMA page_size=4096; PRAGMA journal_mode=WAL; " + sql;
    ASSERT_EQ(sqlite3_exec(database, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }

  static Host::BackupPlan PlanFor(const fs::path& data, const fs::path& metadata) {
    return {.metadata_path = metadata.u16string(),
            .applications = {"sqlite"},
            .options = {{"sqlite", {{"Directory", data.u16string()}}}}};
  }

  // The result, which is never null.
  Por::UnitPtr Succeed(const Host::Stage& stage) {
    // A failure is recorded without ending the test. The nil unit in place of a missing result
    // lets callers dereference what they get, and their comparison then fails instead of crashing.
    StageOutcome outcome = library_.Run(stage, plan_);
    EXPECT_FALSE(outcome.error) << outcome.error;
    return outcome.result ? std::move(outcome.result) : Por::GetDefaultUnitFactory().CreateNil();
  }

  // The cause under the stage's own failure.
  Common::Error Fail(const Host::Stage& stage) {
    const StageOutcome outcome = library_.Run(stage, plan_);
    EXPECT_EQ(outcome.error.Code(), kCommandFailed) << outcome.error;
    EXPECT_EQ(outcome.result, nullptr);
    return outcome.error.SubError();
  }

  // The order of these members matters. The plan is built from the two paths above it, and
  // destruction runs backwards: the library goes first, then the connections close, and the
  // directory is removed last.
  const TempDir dir_;
  const fs::path data_ = dir_ / "data";
  const fs::path metadata_ = dir_ / "metadata";
  Host::BackupPlan plan_ = PlanFor(data_, metadata_);
  std::vector<std::unique_ptr<sqlite3, int (*)(sqlite3*)>> databases_;
  LoadedLibrary library_;
};

TEST_F(Backup, GoesThroughAllStagesOverRealDatabases) {
  CreateDatabase(data_ / "orders.db", "CREATE TABLE o(id); CREATE INDEX i ON o(id)");
  CreateDatabase(data_ / "Bücher & <Co>.db", "CREATE TABLE b(title TEXT)");
  CreateDatabase(data_ / "cache.db", "CREATE TABLE c(x)");
  WriteFile(data_ / "notes.txt", "no database");
  plan_.exclusion_masks = {u"cache.*"};

  const auto prepared = Succeed(kPrepare);
  // This pins the exact bytes: the byte order mark, the CRLF line ends, the sorted entries and the
  // escaping. A bare '>' is legal in an attribute value, so it stays as it is.
  EXPECT_EQ(ReadArchiveFiles(metadata_).index,
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
            "<file>\r\n"
            "\t<application application_id=\"sqlite\">\r\n"
            "\t\t<file id=\"Bücher &amp; &lt;Co>.db.schema\" name=\"GUID\" />\r\n"
            "\t\t<file id=\"orders.db.schema\" name=\"GUID\" />\r\n"
            "\t</application>\r\n"
            "</file>\r\n");
  // The wildcard stands for the key with the escaped title, which the index above has already
  // checked. It comes first because 'B' sorts before 'o'.
  EXPECT_THAT(ReadArchiveFiles(metadata_).streams,
              ElementsAre(Pair(testing::_, "CREATE TABLE b(title TEXT);\n"),
                          Pair("sqlite/orders.db.schema",
                               "CREATE TABLE o(id);\nCREATE INDEX i ON o(id);\n")));
  const auto context = Por::ConstDataAccessor(prepared.get()).Child("AdditionalContext");
  EXPECT_EQ(Por::Util::GetValue<Common::String>(context.Child("sqlite.Databases").Unit()), u"2");

  auto no_documents =
      AppAware::AfterSnapshotStageResult::CreateDefault(Por::GetDefaultUnitFactory());
  no_documents.SetBackupDocument({});
  no_documents.SetWriterDocuments({});
  EXPECT_TRUE(Por::Util::UnitsEqual(*Succeed(kAfterSnapshot), no_documents.Branch()));
  const auto after_snapshot = ReadArchiveFiles(metadata_).streams;
  // Each CREATE statement raises the schema version by one. The first page holds the schema, and
  // each table or index adds a page, so orders.db with one of each has version 2 and three pages.
  EXPECT_THAT(after_snapshot,
              ElementsAre(Pair(testing::_, "schema_version=1\npage_count=2\n"),
                          Pair("sqlite/orders.db.state", "schema_version=2\npage_count=3\n")));

  // Dismiss has to run before commit here. Commit empties the log, after which nothing could show
  // that dismiss had left it alone.
  EXPECT_TRUE(
      Por::Util::UnitsEqual(*Succeed(kDismiss), AppAware::BackupStageResult::GetStaticInstance()));
  EXPECT_GT(fs::file_size(data_ / "orders.db-wal"), 0u);

  EXPECT_TRUE(
      Por::Util::UnitsEqual(*Succeed(kCommit), AppAware::CommitStageResult::GetStaticInstance()));
  EXPECT_EQ(fs::file_size(data_ / "orders.db-wal"), 0u);
  // The excluded database keeps its log, so commit works on the covered ones alone.
  EXPECT_GT(fs::file_size(data_ / "cache.db-wal"), 0u);
  EXPECT_EQ(ReadArchiveFiles(metadata_).streams, after_snapshot);
}

TEST_F(Backup, CoversWhatGroupsAndMasksSelect) {
  for (const char* name : {"a.db", "b.db", "c.db"}) WriteFile(data_ / name, "");
  // Empty sets and lists set no limit. Each case names the initials of the databases that remain,
  // so "ac" means that b.db was left out. Where both kinds of mask match, as for a.db in the case
  // with "a*" on both sides, the exclusion wins.
  const struct {
    std::set<std::string> groups;
    std::vector<Common::String> exclude, include;
    std::string covered;
  } cases[] = {
      {{}, {}, {}, "abc"},
      {{"c.db", "a.db"}, {}, {}, "ac"},
      {{}, {u"B.*"}, {}, "ac"},
      {{}, {u"b.db"}, {}, "abc"},  // The log does not match.
      {{}, {data_.u16string()}, {}, ""},
      {{}, {u""}, {}, "abc"},
      {{}, {}, {u"[ab].db*"}, "ab"},
      {{}, {u"a*"}, {u"a*", u"b*"}, "b"},
      {{"a.db"}, {u"c*"}, {}, "a"},
  };
  for (const auto& test : cases) {
    plan_.groups = test.groups;
    plan_.exclusion_masks = test.exclude;
    plan_.inclusion_masks = test.include;
    // All cases write to the same directory, so each run must replace the archive of the one
    // before. When nothing is covered, prepare still succeeds and leaves an index without streams.
    Succeed(kPrepare);
    std::string covered;
    for (const auto& stream : ReadArchiveFiles(metadata_).streams) {
      // "sqlite/" has 7 characters, so index 7 is the first letter of the database's name.
      covered += stream.first.at(std::string("sqlite/").size());
    }
    EXPECT_EQ(covered, test.covered) << "case " << &test - cases;
  }
}

TEST_F(Backup, LosesNoGroupToAnUnreadableExclusionMask) {
  WriteFile(data_ / "a.db", "");
  plan_.exclusion_masks = {u"other"};
  // A plan can hold only strings as masks. The number is therefore added to the finished argument,
  // which is then run directly.
  const auto argument = Host::BuildArgument(library_.Factory(kPrepare), plan_);
  auto& exclusions = Por::Util::FindProperty(*argument, "Exclusions")->Unit();
  Por::AppendArrayElement(Por::Util::FindProperty(exclusions, "ExclusionMasks")->Unit(),
                          Por::GetDefaultUnitFactory().CreateDWord(1));

  EXPECT_FALSE(library_.RunWithArgument(kPrepare, *argument).error);
  EXPECT_THAT(ReadArchiveFiles(metadata_).streams, ElementsAre(Key("sqlite/a.db.schema")));
}

TEST_F(Backup, FailsForAMissingGroupAndLeavesTheEarlierArchive) {
  WriteFile(data_ / "a.db", "");
  Succeed(kPrepare);
  // One of the two groups exists, which is not enough: a single missing name fails the whole
  // stage.
  plan_.groups = {"a.db", "gone.db"};
  for (const auto& stage : {kPrepare, kAfterSnapshot, kCommit}) {
    const Common::Error cause = Fail(stage);
    EXPECT_EQ(cause.Code(), 0x02140001u);
    EXPECT_EQ(cause.Message(), u"Failed to find application group 'gone.db'.");
  }
  // The schema stream of the successful prepare is still there, so the failing stages stopped
  // before they cleared or replaced anything.
  EXPECT_THAT(ReadArchiveFiles(metadata_).streams, ElementsAre(Key("sqlite/a.db.schema")));
}

TEST_F(Backup, FailsWithALonePluginButGoesOnBesideASoundOne) {
  // These 512 bytes do not begin with the header of a SQLite file, so reading them as a database
  // fails.
  WriteFile(data_ / "torn.db", std::string(512, 'x'));
  // The plug-in is loaded but not yet in the plan, so the first prepare has the failing
  // application alone.
  library_.AddPlugin({.name = "sound", .groups = {"g"}});
  EXPECT_EQ(Fail(kPrepare).Message(), u"file is not a database");
  EXPECT_FALSE(fs::exists(metadata_ / "meta_info.xml"));

  plan_.applications.emplace_back("sound");
  for (const char* traced : {"file is not a database", "names no readable folder"}) {
    // Each capture must be ended by GetCapturedStderr before the next one starts. The expression
    // excludes newlines so that the level and the text have to stand on the same line.
    testing::internal::CaptureStderr();
    Succeed(kPrepare);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::ContainsRegex(std::string("\\[4\\] [^\n]*") + traced));
    EXPECT_THAT(ReadArchiveFiles(metadata_).streams, ElementsAre(Pair("sound/g", "g")));
    // The next round fails in the set-up, unless the plug-in remembers this one's folder.
    plan_.options.clear();
  }
}

TEST_F(Backup, HandsAPluginTheAgentsComponents) {
  Runtime::ComponentManager* given = nullptr;
  library_.AddPlugin({.on_runtime = [&](auto* components) { given = components; }});
  plan_.applications = {"app"};
  Succeed(kCommit);
  EXPECT_EQ(given, &library_.Agent().Components());
}

TEST_F(Backup, TouchesNothingWhenCancelledBeforeItStarts) {
  Host::Activity activity(&library_.Agent().Components(), u"alice");
  activity.Cancel();
  const StageOutcome outcome = library_.Run(kPrepare, plan_, activity);
  // The cancellation stands alone here, without the stage's usual failure code around it.
  EXPECT_THAT(CodesOf(outcome.error), ElementsAre(0x135005E));
  EXPECT_EQ(outcome.error.Message(), u"The activity has been canceled by user 'alice'.");
  EXPECT_EQ(outcome.result, nullptr);
  EXPECT_FALSE(fs::exists(metadata_));
}

TEST_F(Backup, ReportsAFailureAfterACancellationAsCancelled) {
  Host::Activity activity(&library_.Agent().Components());
  library_.AddPlugin({.on_gathered = [&](AppAware::ProgressControl&) {
    // Joining makes sure that the cancellation is complete before the error is thrown. It also
    // means that Cancel must be able to return while the stage is still inside this hook.
    std::thread([&] { activity.Cancel(); }).join();
    throw MakeError(kInjected);
  }});
  plan_.applications = {"app"};
  // The cancellation becomes the outer error and the plug-in's error is kept beneath it as the
  // cause.
  EXPECT_THAT(CodesOf(library_.Run(kPrepare, plan_, activity).error),
              ElementsAre(0x135005E, kInjected));
}

TEST_F(Backup, FailsWhenTheIndexCannotBeWrittenWhole) {
  library_.AddPlugin({.groups = {"a", "b"}});
  plan_.applications = {"app"};
  Succeed(kPrepare);
  const auto whole = fs::file_size(metadata_ / "meta_info.xml");

  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  for (const auto& stage : {kPrepare, kAfterSnapshot}) {
    Common::Error error;
    {
      // The limit holds for the whole process, so it is lifted before the expectation below can
      // write any output.
      const Common::ScopeExit restore([&] { setrlimit(RLIMIT_FSIZE, &original); });
      // Only the soft limit is lowered. An unprivileged process could not raise the hard limit
      // again.
      const rlimit one_byte_short{whole - 1, original.rlim_max};
      setrlimit(RLIMIT_FSIZE, &one_byte_short);
      error = library_.Run(stage, plan_).error;
    }
    EXPECT_THAT(CodesOf(error), ElementsAre(kCommandFailed, 0x02140004, 0x40004));
  }
}

TEST_F(Backup, RunsOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  // Keeps the threads in step, so that their stages overlap.
  std::barrier together(kThreads);
  // The barrier opens once four threads have arrived, so each thread must make this call equally
  // often. A stage that ended before it would leave the others waiting.
  library_.AddPlugin({.groups = {"g"}, .on_call = [&](const std::string& call) {
                        if (call == "DiscoverGroups") together.arrive_and_wait();
                      }});

  // The threads share the library but nothing on disk: each has its own database, metadata
  // directory and plan. Thread 0 ends with the streams "app/g" and "sqlite/0.db.state".
  const auto back_up = [&](const std::string& name) {
    WriteFile(dir_ / name / (name + ".db"), "");
    const fs::path metadata = dir_ / name / "métadonnées";
    Host::BackupPlan plan = PlanFor(dir_ / name, metadata);
    plan.applications.emplace_back("app");
    plan.exclusion_masks = {u"Ü*"};
    for (int round = 0; round < 3; ++round) {
      for (const Host::Stage& stage : Host::kStages) EXPECT_FALSE(library_.Run(stage, plan).error);
    }
    EXPECT_THAT(ReadArchiveFiles(metadata).streams,
                ElementsAre(Key("app/g"), Key("sqlite/" + name + ".db.state")));
  };
  // Declared last, so that the threads are joined before the lambda and the barrier they use are
  // destroyed.
  std::vector<std::jthread> threads;
  threads.reserve(kThreads);
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(back_up, std::to_string(i));
}

}  // namespace
}  // namespace Testing
