// Makes each allocation and each system call of a prepare run fail in turn.
//
// A run may end in any error, but if it reports success its archive is complete. Either way the
// library is fit for the next run. The sanitizers' leak check judges the memory.

#include <gmock/gmock.h>
#include <unicode/uclean.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/trace.h"
#include "e2e/archive_files.h"
#include "e2e/loaded_library.h"
#include "e2e/system_call_faults.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/unit_blob.h"
#include "enterprise/dto/backup_stages.h"
#include "host/libraries/controls.h"
#include "support/allocations.h"
#include "support/errors.h"
#include "support/files.h"

namespace Testing {
namespace {

namespace fs = std::filesystem;
using Streams = std::map<std::string, std::string>;

// Instrumented builds skip allocations where they would take minutes. They load the library slowly,
// and the thread sanitizer has nothing to gain from trying every one.
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t kStep = 11;
constexpr std::size_t kReloadStep = 23;
#elif defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStep = 1;
constexpr std::size_t kReloadStep = 23;
#else
constexpr std::size_t kStep = 1;
constexpr std::size_t kReloadStep = 1;
#endif

const std::map<Common::String, Common::String> kContext{{u"app.Version", u"seven point one"}};

std::ptrdiff_t CountDescriptors() {
  return std::distance(fs::directory_iterator("/proc/self/fd"), {});
}

// ICU does not use operator new.
void WatchAllocationsOfIcu() {
  UErrorCode status = U_ZERO_ERROR;
  u_setMemoryFunctions(
      nullptr,
      [](const void*, std::size_t size) {
        return AllocationWatch::Admit(size) ? std::malloc(size) : nullptr;
      },
      [](const void*, void* block, std::size_t size) {
        return AllocationWatch::Admit(size) ? std::realloc(block, size) : nullptr;
      },
      [](const void*, void* block) { std::free(block); }, &status);
  ASSERT_TRUE(U_SUCCESS(status));
}

struct FaultyRun {
  std::optional<StageOutcome> outcome;  // None after an exception.
  bool struck = false;                  // Whether the run lasted until its fault came.
};

// How the runs that met a fault ended.
struct Tally {
  int complete = 0;
  int errors = 0;
  int exceptions = 0;
};

// The parameter is how many calls fail, from the chosen one on.
class Faults : public testing::TestWithParam<std::size_t> {
 protected:
  static void SetUpTestSuite() {
    // Thousands of runs take ten times as long on a disk.
    if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", /*overwrite=*/0);
    Host::SetLogThreshold(Common::TraceLevel::Assertion);
    WatchAllocationsOfIcu();
  }

  Faults() {
    Load();
    argument_ = MakeArgument({}, {u"cache*", u"old *"});
    other_argument_ = MakeArgument({"old orders"}, {u"cache*"});
    expected_result_.SetAdditionalContext(kContext);
  }

  static AllocationWatch WatchAllocations(std::size_t n) { return AllocationWatch(n, GetParam()); }

  template <class MakeWatch>
  FaultyRun Run(const Por::View::Unit& argument, std::size_t successes, MakeWatch make_watch) {
    FaultyRun run;
    const auto watch = make_watch(successes);
    try {
      run.outcome = library_->RunWithArgument(Host::kPrepare, argument);
    } catch (const Common::Error&) {
    } catch (const std::bad_alloc&) {
    }
    run.struck = watch.Count() > successes;
    return run;
  }

  // Runs under `make_watch(n)` for every n, each time over the archive of another plan.
  template <class MakeWatch>
  Tally Sweep(MakeWatch make_watch, std::size_t step = 1) {
    Tally tally;
    RunOtherPlan();
    const auto descriptors = CountDescriptors();
    for (std::size_t n = 0; !HasFailure(); n += step) {
      SCOPED_TRACE("the first fault is number " + std::to_string(n));
      if (reload_) Load();
      if (!RunAndJudge(n, make_watch, tally)) break;
      // Another thread would wait for a lock that was left held, even a recursive one.
      std::async(std::launch::async, [this] { RunOtherPlan(); }).get();
      EXPECT_LE(CountDescriptors(), descriptors);
    }
    std::cout << tally.complete << " complete, " << tally.errors << " errors, " << tally.exceptions
              << " exceptions\n";
    return tally;
  }

  Tally SweepSystemCalls(SystemCallFault fault) {
    return Sweep([fault](std::size_t n) { return SystemCallWatch(fault, n, GetParam()); });
  }

  const TempDir dir_;
  const fs::path metadata_ = dir_ / "métadonnées";
  std::optional<LoadedLibrary> library_;

  // Makes every faulty run the first of its library, which builds much on first use.
  bool reload_ = false;

 private:
  void Load() {
    library_.emplace();
    library_->AddPlugin({
        .groups = {"orders", "Bücher & <Co>", "old orders", "cache", "unlisted"},
        .on_call =
            [this](const std::string& call) { has_options_ |= call == "SetApplicationOptions"; },
        .on_gathered = [](auto& progress) { progress.AddAdditionalContext(kContext); },
    });
  }

  // Outlives the library, which a plain copy could not: it would share the names of its keys.
  Por::UnitPtr MakeArgument(const std::set<std::string>& groups,
                            const std::vector<Common::String>& exclusion_masks) {
    const Host::BackupPlan plan{.metadata_path = metadata_.u16string(),
                                .applications = {"app"},
                                .groups = groups,
                                .exclusion_masks = exclusion_masks,
                                .inclusion_masks = {u"/data/*orders", u"BÜCHER*", u"cache"},
                                .options = {{"app", {{"Directory", u"/data"}}}}};
    Por::UnitBlob blob;
    Por::Util::WriteUnitBlob(*Host::BuildArgument(library_->Factory(Host::kPrepare), plan), blob);
    return Por::Util::ReadUnitBlob(blob, Por::GetDefaultUnitFactory());
  }

  // False when the run was over before its fault came.
  template <class MakeWatch>
  bool RunAndJudge(std::size_t successes, MakeWatch make_watch, Tally& tally) {
    has_options_ = false;
    const auto [outcome, struck] = Run(*argument_, successes, make_watch);
    if (outcome && !outcome->error) {
      ExpectComplete(*outcome);
      tally.complete += struck;
    } else {
      EXPECT_TRUE(struck) << "failed without a fault";
      ++(outcome ? tally.errors : tally.exceptions);
    }
    return struck;
  }

  void ExpectComplete(const StageOutcome& outcome) {
    // What the library could not remove may stay, as long as the index does not name it.
    fs::remove_all(old_subdirectory_);
    for (const fs::path& file : fs::directory_iterator(metadata_)) {
      if (ReadFile(file) == "old orders") fs::remove(file);
    }
    Streams streams;
    EXPECT_NO_THROW(streams = ReadArchiveFiles(metadata_).streams);
    EXPECT_EQ(streams,
              (Streams{{"app/Bücher &amp; &lt;Co>", "Bücher & <Co>"}, {"app/orders", "orders"}}));
    EXPECT_THAT(ReadFile(metadata_ / "meta_info.xml"), testing::EndsWith("</file>\r\n"));
    EXPECT_TRUE(has_options_);
    EXPECT_TRUE(outcome.result &&
                Por::Util::UnitsEqual(*outcome.result, expected_result_.Branch()));
  }

  void RunOtherPlan() {
    const Common::Error error = library_->RunWithArgument(Host::kPrepare, *other_argument_).error;
    ASSERT_FALSE(error) << error;
    EXPECT_EQ(ReadArchiveFiles(metadata_).streams, (Streams{{"app/old orders", "old orders"}}));
    WriteFile(old_subdirectory_ / "file", "");
  }

  const fs::path old_subdirectory_ = metadata_ / "übrig";
  bool has_options_ = false;
  Por::UnitPtr argument_;
  Por::UnitPtr other_argument_;
  AppAware::PrepareStageResult expected_result_ =
      AppAware::PrepareStageResult::CreateDefault(Por::GetDefaultUnitFactory());
};

TEST_P(Faults, OfAllocations) { EXPECT_GT(Sweep(WatchAllocations, kStep).exceptions, 0); }

TEST_P(Faults, OfAllocationsInTheFirstRun) {
  reload_ = true;
  EXPECT_GT(Sweep(WatchAllocations, kReloadStep).exceptions, 0);
}

TEST_P(Faults, OfOpening) {
  for (const bool reload : {false, true}) {
    reload_ = reload;
    EXPECT_GT(SweepSystemCalls(SystemCallFault::Open).errors, 0);
  }
}

TEST_P(Faults, OfRemoving) {
  const Tally tally = SweepSystemCalls(SystemCallFault::Unlink);
  EXPECT_GT(tally.complete + tally.errors, 0);
}

TEST_P(Faults, OfWritingFailTheStage) {
  for (const auto fault : {SystemCallFault::WriteError, SystemCallFault::DiskFull}) {
    const Tally tally = SweepSystemCalls(fault);
    EXPECT_GT(tally.errors, 0);
    EXPECT_EQ(tally.complete + tally.exceptions, 0);
  }
}

TEST_P(Faults, ThatShortenWritesDoNoHarm) {
  const Tally tally = SweepSystemCalls(SystemCallFault::ShortWrite);
  EXPECT_GT(tally.complete, 0);
  EXPECT_EQ(tally.errors + tally.exceptions, 0);
}

// The texts are long enough for ICU to allocate. Were one of them lost, so would be the database.
TEST_P(Faults, OfAllocationsWithTheExamplePlugin) {
  WriteFile(dir_ / "data" / "Verzeichnis der lieferbaren Bücher.db", "");
  library_->LoadSqlitePlugin();
  const auto argument =
      Host::BuildArgument(library_->Factory(Host::kPrepare),
                          {.metadata_path = metadata_.u16string(),
                           .applications = {"sqlite"},
                           .inclusion_masks = {(dir_ / "data" / "*BÜCHER*").u16string()},
                           .options = {{"sqlite", {{"Directory", (dir_ / "data").u16string()}}}}});

  // The first pass also meets what ICU builds once for the process, which shifts the numbering.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t n = 0;; n += kStep) {
      fs::remove_all(metadata_);
      const auto [outcome, struck] = Run(*argument, n, WatchAllocations);
      if (outcome && !outcome->error) {
        ASSERT_EQ(ReadArchiveFiles(metadata_).streams.size(), 1u) << n;
      } else {
        ASSERT_TRUE(struck);
      }
      if (!struck) break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, Faults, testing::Values(1, AllocationWatch::kAll),
                         [](const auto& test) { return test.param == 1 ? "Once" : "FromThenOn"; });

}  // namespace
}  // namespace Testing
