#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/unit_hash.h"

namespace Por::Util::Detail {

// The answers that one test of equality or order has found about pairs of traits.
//
// The rules ask about the same pair again and again: inclusion is tested both ways, the order tests
// equality before it descends, and the least namesake so far meets each of the others. Where traits
// nest, that would multiply the time at every level. The order is not transitive, so no answer can
// be inferred from others; they are remembered instead.
//
// Only answers that were costly, and about traits within traits, are kept. So ordinary trees cause
// no allocation, and memory grows far more slowly than time.
class ComparisonMemo : Common::NonCopyable {
 public:
  enum class Question { Equal, Less };

  // The depth of a test that begins with the values or the traits of two units.
  static constexpr std::size_t kBelowRoots = 1;

  // `depth` is 0 for a test that begins with two units.
  explicit ComparisonMemo(std::size_t depth = 0) : depth_(depth) {}

  // For each pair of units that the test meets.
  void CountStep() { ++steps_; }

  // For each pair of units that the test descends to, for as long as it is there. The test fails
  // past kMaxUnitDepth.
  [[nodiscard]] DepthGuard Descend(const Common::SourceFile& source, const char* function,
                                   std::uint32_t line) {
    return {depth_, source, function, line};
  }

  // The hashes of the units that the test has hashed, where many namesakes made it sort them.
  UnitHashCache& Hashes() { return hashes_; }

  // What `work_out()` answers, or has answered before, about the units of two traits. It recurses
  // through here once for each level of the trees, so what lives across the call is kept small.
  template <class WorkOut>
  bool Answer(Question question, const View::Unit& a, const View::Unit& b, WorkOut work_out) {
    CountStep();
    if (const std::optional<bool> known = Known(question, a, b)) return *known;

    const std::uint64_t start = steps_;
    const bool nested = std::exchange(within_trait_, true);
    const bool answer = work_out();
    within_trait_ = nested;

    if (nested && steps_ - start > kCheapSteps) {
      Keep(question, a, b, answer);
      steps_ = start;  // Whoever asks again does not take them again.
    }
    return answer;
  }

 private:
  using Key = std::tuple<Question, const View::Unit*, const View::Unit*>;

  static constexpr std::uint64_t kCheapSteps = 32;

  [[gnu::noinline]] std::optional<bool> Known(Question question, const View::Unit& a,
                                              const View::Unit& b) const {
    if (answers_.empty()) return std::nullopt;
    const auto known = answers_.find(Key(question, &a, &b));
    return known == answers_.end() ? std::nullopt : std::optional<bool>(known->second);
  }

  [[gnu::noinline]] void Keep(Question question, const View::Unit& a, const View::Unit& b,
                              bool answer) {
    answers_.emplace(Key(question, &a, &b), answer);
  }

  std::map<Key, bool> answers_;
  UnitHashCache hashes_;
  std::uint64_t steps_ = 0;
  bool within_trait_ = false;
  std::size_t depth_;
};

}  // namespace Por::Util::Detail
