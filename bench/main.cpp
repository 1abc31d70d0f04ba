// Times our code against references, and ends with a summary: a line that names its columns, then
// "<row> <our time / reference's time> <limit>" for each row, with "over" behind a figure above its
// limit. A floor row has no limit: it ends with "- <our blocks> <reference's blocks>", each per
// item. A size row ends with "<row> <bytes per element> <limit>". A row that cannot be measured
// ends with "<row> failed: <reason>", and the program then exits with 1.
//
// Each repetition measures both sides one after the other, taking turns at going first, so that
// whatever else the machine does falls on both. The ratio is that of their medians. Each
// measurement pays for the allocator's work that its own frees leave, and for none that the side
// before it left; a row in which a side's time still depends on which side ran before it fails.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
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
    {"prepare_growth", PrepareGrowth, 7, 1.2},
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

// How far a side's time after the other side may lie from its time after itself, as a share of the
// latter, and how many measurements after the other side it takes to tell.
constexpr double kLargestCarryOver = 0.25;
constexpr std::size_t kFewestToTellCarryOver = 4;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Marks a figure, as printed with two decimals, that is above its limit.
const char* Over(double figure, double limit) {
  return std::round(figure * 100) / 100 > limit ? " over" : "";
}

// glibc's malloc puts off merging the small blocks that are freed until a request of a size past
// its fast bins, which then pays for all of them. Asking for one such block now settles what the
// work before it left, so that the next side starts on a settled heap.
void SettleHeap() {
  constexpr std::size_t kPastTheFastBins = 4096;
  void* const block = std::malloc(kPastTheFastBins);
  benchmark::DoNotOptimize(block);
  std::free(block);
}

// The times of one side, in their order, each with whether the side itself ran just before.
struct SideTimes {
  std::vector<double> all;
  std::vector<bool> after_itself;

  void Add(double seconds, bool follows_itself) {
    all.push_back(seconds);
    after_itself.push_back(follows_itself);
  }

  // How many times as long the side takes after the other side as after itself: the median over
  // its measurements after the other side, each against the nearest one after itself, so that a
  // machine that changes speed during the row changes both alike. 1 while there are too few.
  double CarryOver() const {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (after_itself[i]) continue;
      const auto distance = [i](std::size_t k) { return k > i ? k - i : i - k; };
      std::optional<std::size_t> nearest;
      for (std::size_t j = 0; j < all.size(); ++j) {
        if (after_itself[j] && (!nearest || distance(j) < distance(*nearest))) nearest = j;
      }
      if (nearest) ratios.push_back(all[i] / all[*nearest]);
    }
    return ratios.size() < kFewestToTellCarryOver ? 1 : Median(ratios);
  }
};

class Measurement {
 public:
  explicit Measurement(const Row& row) : row_(row) {}

  void Repeat(benchmark::State& state) {
    if (!failure_ && !contest_ && !WarmUp()) {
      failure_ = kUnmeasurable;
      contest_.reset();
    }
    if (failure_) {
      state.SkipWithError(failure_->c_str());
      return;
    }
    for ([[maybe_unused]] auto iteration : state) {
      const bool ours_first = ours_.all.size() % 2 == 0;
      if (ours_first) Measure(Side::Ours);
      Measure(Side::Reference);
      if (!ours_first) Measure(Side::Ours);
      state.SetIterationTime(ours_.all.back());
    }
    state.counters["reference_s"] = reference_.all.back();
    if (std::ssize(ours_.all) == row_.repetitions) Finish();
  }

  // Answers false for a row that failed.
  bool Print() const {
    if (failure_) {
      std::printf("%s failed: %s\n", row_.name, failure_->c_str());
      return false;
    }
    if (ours_.all.empty()) return true;  // The row was filtered out.
    const double ratio = Median(ours_.all) / Median(reference_.all);
    std::printf("%s %.2f", row_.name, ratio);
    if (row_.limit > 0) std::printf(" %g%s", row_.limit, Over(ratio, row_.limit));
    if (blocks_) std::printf(" - %.2f %.2f", blocks_->first, blocks_->second);
    std::puts("");
    return true;
  }

 private:
  enum class Side { Ours, Reference };

  void Measure(Side side) {
    const bool after_itself = last_ == side;
    const double seconds = Time(side == Side::Ours ? contest_->ours : contest_->reference);
    (side == Side::Ours ? ours_ : reference_).Add(seconds, after_itself);
    last_ = side;
  }

  // Fails the row when a side still pays for what the other one left.
  void Finish() {
    contest_.reset();
    const struct {
      const char* name;
      const SideTimes& times;
    } sides[] = {{"our side", ours_}, {"the reference", reference_}};
    for (const auto& [name, times] : sides) {
      const double carry_over = times.CarryOver();
      if (std::abs(carry_over - 1) <= kLargestCarryOver) continue;
      std::array<char, 128> text{};
      std::snprintf(text.data(), text.size(),
                    "%s takes %.2f times as long after the other side as after itself", name,
                    carry_over);
      failure_ = text.data();
      return;
    }
  }

  // Finds the number of calls that makes each measurement long enough. Answers false when a side
  // takes no measurable time.
  bool WarmUp() {
    contest_ = row_.make();
    if (contest_->our_blocks > 0) blocks_.emplace(contest_->our_blocks, contest_->reference_blocks);
    for (;;) {
      const auto [shorter, longer] = std::minmax({Time(contest_->ours), Time(contest_->reference)});
      last_ = Side::Reference;
      if (batch_ * shorter >= kShortestMeasurement) return true;
      if (batch_ == kLargestBatch || batch_ * longer >= kLongestWarmUp) return false;
      batch_ *= 2;
    }
  }

  // Seconds for one call. A side that is quick enough to be repeated first runs an eighth of its
  // batch untimed, so that the machine has got over the other side's work, as it has over its own.
  double Time(const std::function<void()>& side) const {
    contest_->reset();
    for (int i = 0; i < batch_ / 8; ++i) side();
    SettleHeap();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch_; ++i) side();
    SettleHeap();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / batch_;
  }

  const Row& row_;
  std::optional<Contest> contest_;
  int batch_ = 1;
  std::optional<std::pair<double, double>> blocks_;
  SideTimes ours_;
  SideTimes reference_;
  Side last_ = Side::Reference;
  std::optional<std::string> failure_;
};

class SizeMeasurement {
 public:
  explicit SizeMeasurement(const SizeRow& row) : row_(row) {}

  void Measure(benchmark::State& state) {
    for ([[maybe_unused]] auto iteration : state) bytes_ = row_.measure();
    state.counters["bytes"] = *bytes_;
  }

  void Print() const {
    if (bytes_)
      std::printf("%s %.2f %g%s\n", row_.name, *bytes_, row_.limit, Over(*bytes_, row_.limit));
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
  // glibc gives the top of its heap back to the system once that much is free there, and the next
  // side to need it pays for growing it again. The heap keeps what it grew to instead, for both.
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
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
  std::puts(
      "row, our time over the reference's (a size row: bytes per element), limit; a floor row "
      "adds \"-\" and the blocks per item of each side; \"over\" marks a figure above its "
      "limit");
  bool measured = true;
  for (const Bench::Measurement& measurement : measurements) measured &= measurement.Print();
  for (const Bench::SizeMeasurement& size : sizes) size.Print();
  return measured ? 0 : 1;
}
