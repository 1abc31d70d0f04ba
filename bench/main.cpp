// Times our code against references, and ends with "<row> <our time / reference's time> <limit>".
// A floor row has no limit: it ends with "- <our blocks> <reference's blocks>", each per item. A
// size row ends with "<row> <bytes per element> <limit>". A row that cannot be measured ends with
// "<row> failed: <reason>", and the program then exits with 1.
//
// Each repetition measures both sides one after the other, taking turns at going first, so that
// whatever else the machine does falls on both. The ratio is that of their medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "rows.h"

namespace Bench {
namespace {

struct Row {
  const char* name;
  Contest (*make)();
  int repetitions;
  double limit;  // 0 for none.
};

constexpr Row kRows[] = {
    {"xml_read", XmlRead, 41, 0.8},
    {"xml_write", XmlWrite, 41, 0.8},
    {"unit_read", UnitRead, 41, 1.0},
    {"unit_write", UnitWrite, 41, 1.5},
    {"unit_copy", UnitCopy, 41, 1.25},
    {"xml_read_floor", XmlReadFloor, 41, 0},
    {"unit_copy_floor", UnitCopyFloor, 41, 0},
    {"utf8_decode", Utf8Decode, 41, 1.0},
    {"job_run", JobRun, 41, 0.5},
    {"backup", Backup, 21, 1.15},
    {"restore", Restore, 9, 1.15},
    {"prepare", Prepare, 11, 1.5},
    {"prepare_growth", PrepareGrowth, 3, 1.2},
};

struct SizeRow {
  const char* name;
  double (*measure)();
  double limit;
};

constexpr SizeRow kSizeRows[] = {
    {"number_bytes", NumberBytes, 48},
    {"record_bytes", RecordBytes, 1256},
    {"property_bytes", PropertyBytes, 138},
};

// Work that is quicker than this is repeated within a measurement.
constexpr double kShortestMeasurement = 0.005;
// A side that needs more calls than this to last that long takes no measurable time: its work is
// missing or optimised away. So does one that is still shorter when the other side's measurement
// takes a second.
constexpr int kLargestBatch = 1 << 20;
constexpr double kLongestWarmUp = 1.0;

constexpr char kUnmeasurable[] = "a side takes no measurable time";

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class Measurement {
 public:
  explicit Measurement(const Row& row) : row_(row) {}

  void Repeat(benchmark::State& state) {
    if (!failure_ && !contest_ && !WarmUp()) {
      failure_ = kUnmeasurable;
      contest_.reset();
    }
    if (failure_) {
      state.SkipWithError(failure_);
      return;
    }
    for ([[maybe_unused]] auto iteration : state) {
      const bool ours_first = ours_.size() % 2 == 0;
      if (ours_first) ours_.push_back(Time(contest_->ours));
      reference_.push_back(Time(contest_->reference));
      if (!ours_first) ours_.push_back(Time(contest_->ours));
      state.SetIterationTime(ours_.back());
    }
    state.counters["reference_s"] = reference_.back();
    if (std::ssize(ours_) == row_.repetitions) contest_.reset();
  }

  // Answers false for a row that failed.
  bool Print() const {
    if (failure_) {
      std::printf("%s failed: %s\n", row_.name, failure_);
      return false;
    }
    if (ours_.empty()) return true;  // The row was filtered out.
    std::printf("%s %.2f", row_.name, Median(ours_) / Median(reference_));
    if (row_.limit > 0) std::printf(" %g", row_.limit);
    if (blocks_) std::printf(" - %.2f %.2f", blocks_->first, blocks_->second);
    std::puts("");
    return true;
  }

 private:
  // Finds the number of calls that makes each measurement long enough. Answers false when a side
  // takes no measurable time.
  bool WarmUp() {
    contest_ = row_.make();
    if (contest_->our_blocks > 0) blocks_.emplace(contest_->our_blocks, contest_->reference_blocks);
    for (;;) {
      const auto [shorter, longer] = std::minmax({Time(contest_->ours), Time(contest_->reference)});
      if (batch_ * shorter >= kShortestMeasurement) return true;
      if (batch_ == kLargestBatch || batch_ * longer >= kLongestWarmUp) return false;
      batch_ *= 2;
    }
  }

  // Seconds for one call.
  double Time(const std::function<void()>& side) const {
    contest_->reset();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch_; ++i) side();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / batch_;
  }

  const Row& row_;
  std::optional<Contest> contest_;
  int batch_ = 1;
  std::optional<std::pair<double, double>> blocks_;
  std::vector<double> ours_;
  std::vector<double> reference_;
  const char* failure_ = nullptr;
};

class SizeMeasurement {
 public:
  explicit SizeMeasurement(const SizeRow& row) : row_(row) {}

  void Measure(benchmark::State& state) {
    for ([[maybe_unused]] auto iteration : state) bytes_ = row_.measure();
    state.counters["bytes"] = *bytes_;
  }

  void Print() const {
    if (bytes_) std::printf("%s %.2f %g\n", row_.name, *bytes_, row_.limit);
  }

 private:
  const SizeRow& row_;
  std::optional<double> bytes_;
};

// On a disk, the rows with files measure the device, and may take minutes. TMPDIR overrides this.
void PreferScratchInMemory() {
  constexpr char kMemory[] = "/dev/shm";
  std::error_code missing;
  const bool has_room = std::filesystem::space(kMemory, missing).available >= 1U << 30 && !missing;
  if (has_room) setenv("TMPDIR", kMemory, /*overwrite=*/0);
  benchmark::AddCustomContext("scratch", std::filesystem::temp_directory_path());
}

}  // namespace
}  // namespace Bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  Bench::PreferScratchInMemory();

  std::vector<Bench::Measurement> measurements(std::begin(Bench::kRows), std::end(Bench::kRows));
  for (std::size_t i = 0; i < measurements.size(); ++i) {
    const Bench::Row& row = Bench::kRows[i];
    const auto repeat = [&, i](benchmark::State& state) { measurements[i].Repeat(state); };
    benchmark::RegisterBenchmark(row.name, repeat)
        ->Iterations(1)
        ->Repetitions(row.repetitions)
        ->ReportAggregatesOnly()
        ->UseManualTime();
  }
  std::vector<Bench::SizeMeasurement> sizes(std::begin(Bench::kSizeRows),
                                            std::end(Bench::kSizeRows));
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const auto measure = [&, i](benchmark::State& state) { sizes[i].Measure(state); };
    benchmark::RegisterBenchmark(Bench::kSizeRows[i].name, measure)->Iterations(1);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::puts("");
  bool measured = true;
  for (const Bench::Measurement& measurement : measurements) measured &= measurement.Print();
  for (const Bench::SizeMeasurement& size : sizes) size.Print();
  return measured ? 0 : 1;
}
