/*
 * Runs the add-on host as a separate process and judges it by its exit status, its two output
 * streams and the metadata directory it leaves. The status tells the outcomes apart: 0 for
 * success, 1 for a stage or plug-in that fails, 2 for arguments that are refused. RunHost builds
 * the command line, and ReadArchiveFiles shows which databases the stages covered.
 */
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <string>

#include "e2e/archive_files.h"
#include "e2e/loaded_library.h"
#include "e2e/programs.h"
#include "support/files.h"

namespace Testing {
namespace {

using testing::AllOf;
using testing::ContainsRegex;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Key;
using testing::Not;

// The arguments go in as one raw string, so a caller must quote its own paths and masks.
ProgramOutput RunHost(const std::string& arguments) {
  return RunProgram("'" ADDON_HOST "' " + arguments);
}

TEST(AddonHost, RunsTheStagesInOrderWithWhatTheOptionsGive) {
  const TempDir dir;
  // The directory's name holds both separators of an option, so the databases are found only if
  // the host splits at the first dot and the first equals sign.
  for (const char* name : {"a.db", "b.db", "c.db", "d.db"}) WriteFile(dir / "x.y=z" / name, "");
  const std::string options =
      "--plugin '" + std::string(kSqlitePluginFile) +
      "' --application sqlite --option 'sqlite.Directory=" + (dir / "x.y=z").string() +
      "' --metadata-path '" + (dir / "meta").string() + "' ";

  // The inclusion leaves a, b and c, and the exclusions take away a and c, so b.db remains.
  const auto masked =
      RunHost(options + "--include '[abc]*' --exclude 'a*' --exclude 'c*' prepare dismiss");
  EXPECT_EQ(masked.status, 0);
  EXPECT_EQ(masked.err, "");
  EXPECT_THAT(masked.out, ContainsRegex("Preparing for application backup.*sqlite.Databases.*"
                                        "about a failed backup.*AppAware::BackupStageResult"));
  EXPECT_THAT(ReadArchiveFiles(dir / "meta").streams, ElementsAre(Key("sqlite/b.db.schema")));

  const auto verbose = RunHost(options + "--verbose --group d.db prepare after-snapshot commit");
  EXPECT_EQ(verbose.status, 0);
  EXPECT_THAT(verbose.err, HasSubstr("The metadata for group 'd.db' has been saved."));
  EXPECT_THAT(ReadArchiveFiles(dir / "meta").streams, ElementsAre(Key("sqlite/d.db.state")));
}

TEST(AddonHost, PreparesThreeDatabasesInLessThanTwentyMebibytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' own memory would be counted";
#endif
  const TempDir dir;
  for (const char* name : {"a.db", "b.db", "c.db"}) WriteFile(dir / "databases" / name, "");
  const auto prepared =
      RunHost("--plugin '" + std::string(kSqlitePluginFile) +
              "' --application sqlite --option 'sqlite.Directory=" + (dir / "databases").string() +
              "' --metadata-path '" + (dir / "meta").string() + "' prepare");
  ASSERT_EQ(prepared.status, 0) << prepared.err;
  EXPECT_EQ(ReadArchiveFiles(dir / "meta").streams.size(), 3u);

  // The largest of the waited-for descendants, the program among them.
  rusage usage{};
  // RUSAGE_CHILDREN covers the whole test process, so a bigger program that an earlier test waited
  // for counts too. Linux gives ru_maxrss in KiB, and 20 << 10 is 20480 KiB, or 20 MiB.
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 20 << 10) << "KiB";
}

TEST(AddonHost, EndsAtTheFirstFailureWithItsErrorChain) {
  // Commit announces a successful backup and dismiss a failed one, so the absent second text shows
  // that dismiss did not start.
  const auto failed = RunHost("--group gone commit dismiss");
  EXPECT_EQ(failed.status, 1);
  EXPECT_THAT(failed.out, AllOf(HasSubstr("successful backup"), Not(HasSubstr("failed backup"))));
  EXPECT_THAT(failed.err,
              ContainsRegex("0x01350016.*CommandID = 23B670C8-CE04-46EA-8B25-303ED77F7376.*"
                            "0x02140001.*Failed to find application group 'gone'"));

  const auto no_plugin = RunHost("--plugin ./absent.so dismiss");
  EXPECT_EQ(no_plugin.status, 1);
  EXPECT_THAT(no_plugin.err, HasSubstr("absent.so"));
}

TEST(AddonHost, SurvivesAPluginThatThrowsWhatNoOneExpects) {
  const auto thrown = RunHost("--plugin '" + std::string(kUnrulyPluginFile) +
                              "' --application odd_thrower --metadata-path meta prepare commit");
  EXPECT_EQ(thrown.status, 1);
  EXPECT_THAT(thrown.out, AllOf(HasSubstr("Preparing"), Not(HasSubstr("successful backup"))));
  EXPECT_THAT(thrown.err, HasSubstr("neither an error nor a std::exception"));
}

TEST(AddonHost, RunsNothingAfterAUsageError) {
  // In "dismiss backup" a valid stage comes first, so the whole line must be checked before
  // anything runs. In "app=a.b" the dot belongs to the value, which leaves the key without an
  // application.
  for (const char* arguments :
       {"", "dismiss backup", "--unknown dismiss", "dismiss --group", "--option app=a.b dismiss",
        "--option app.key dismiss", "--option .key=1 dismiss", "--option app.=1 dismiss"}) {
    const auto output = RunHost(arguments);
    EXPECT_EQ(output.status, 2) << arguments;
    EXPECT_EQ(output.out, "") << arguments;
  }
}

TEST(AddonHost, WarnsInItsHelpThatTheMetadataDirectoryIsErased) {
  const auto help = RunHost("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("ERASES"));
}

}  // namespace
}  // namespace Testing
