/*
 * Compares two unit trees by mutual recursion: Equal() on units tests traits, then values, and
 * array elements, properties and trait units lead back to it. One ComparisonMemo goes by reference
 * through a whole comparison and carries its step count, depth, hashes and questions about trait
 * units. Traits are matched through a TraitIndex built over one side, which tries namesakes singly
 * and turns to hashes when there are too many. The public functions at the end each start a fresh
 * memo and enter the recursion at a different point.
 */
#include "enterprise/common/por/equal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "enterprise/common/por/binary_value_operation.h"
#include "enterprise/common/por/compare_errors.h"
#include "enterprise/common/por/comparison_memo.h"
#include "enterprise/common/por/item_processor.h"
#include "enterprise/common/por/pair_walker.h"
#include "enterprise/common/por/unit_hash.h"

namespace Por::Util {
namespace {

using Detail::ComparisonMemo;

constexpr Common::SourceFile kSource{"enterprise/common/por/equal"};

bool Equal(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo);

// Looks at the units alone, so whoever pairs two properties must already have matched their names.
bool Equal(const View::Property& a, const View::Property& b, ComparisonMemo& memo) {
  return Equal(a.Unit(), b.Unit(), memo);
}

template <class Item>
class EqualityChecker final : public PairWalker<Item> {
 public:
  explicit EqualityChecker(ComparisonMemo& memo) : memo_(memo) {}

  // The walk has to end at the first true: `different_` is overwritten for each pair, so a later
  // equal pair would hide an earlier difference.
  bool ProcessPair(const Item& left, const Item& right) override {
    return different_ = !Equal(left, right, memo_);
  }
  // An item without a partner settles the matter: [1, 2] and [1, 2, 3] agree in each pair, yet the
  // 3 is left over.
  bool ProcessLeftOverflow(const Item&) override { return different_ = true; }
  bool ProcessRightOverflow(const Item&) override { return different_ = true; }

  bool Result() const { return !different_; }

 private:
  ComparisonMemo& memo_;
  bool different_ = false;
};

using ArrayEqualityChecker = EqualityChecker<View::Unit>;
using CompositeEqualityChecker = EqualityChecker<View::Property>;

bool Equal(const View::ArrayValue& a, const View::ArrayValue& b, ComparisonMemo& memo) {
  ArrayEqualityChecker checker(memo);
  WalkArrayElements(a, b, checker);
  return checker.Result();
}

bool Equal(const View::CompositeValue& a, const View::CompositeValue& b, ComparisonMemo& memo) {
  CompositeEqualityChecker checker(memo);
  WalkCompositeProperties(a, b, checker);
  return checker.Result();
}

// Holds the answer for one pair of values. Two values of different kinds reach the overload that
// takes only their kinds, and no conversion is tried.
struct ValueComparator {
  void Apply(ValueKind, ValueKind) { equal = false; }
  void Apply(const View::NilValue&, const View::NilValue&) { equal = true; }

  template <DataType T>
  void Apply(const View::Value<T>& a, const View::Value<T>& b) {
    // For doubles, 0.0 equals -0.0 and a NaN equals nothing, not even itself. Only the identity
    // test in Equal() on units gets round that.
    equal = a.Get() == b.Get();
  }

  // Being no template, this overload wins over the one above, so errors are not compared with
  // operator==.
  void Apply(const View::Value<Common::Error>& a, const View::Value<Common::Error>& b) {
    equal = CompareErrors(a.Get(), b.Get()) == 0;
  }

  void Apply(const View::ArrayValue& a, const View::ArrayValue& b) { equal = Equal(a, b, memo); }

  void Apply(const View::CompositeValue& a, const View::CompositeValue& b) {
    equal = Equal(a, b, memo);
  }

  ComparisonMemo& memo;
  bool equal = false;
};

// Resolves the kind of `a` first and leaves that of `b` to LeftResolver. A unit that visits
// nothing leaves the answer at its initial false.
bool ValuesEqual(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo) {
  ValueComparator comparator{memo};
  View::Visit(a, BinaryValueOperation::LeftResolver<ValueComparator>{comparator, b});
  return comparator.equal;
}

// Inclusion is tested both ways, so a pair of trait units can come up twice on each level of
// nested traits. Without the memo that doubles per level: about a million comparisons at 20
// levels.
bool TraitUnitsEqual(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo) {
  return memo.Answer(ComparisonMemo::Question::Equal, a, b, [&] { return Equal(a, b, memo); });
}

// Up to this many namesakes are searched one by one, each against each.
constexpr std::size_t kFewNamesakes = 8;

// Stops at a trait that equals `source`, or at the one past `limit`.
struct TargetTraitsProcessor {
  bool operator()(const View::Trait& target) {
    // With a limit of 8, the first eight namesakes see counts 0 to 7 and are compared; the ninth
    // sees 8 and only sets `over_limit`. Exactly eight unequal ones therefore end in a final "not
    // found".
    if (seen++ == limit) {
      over_limit = true;
      return true;
    }
    if (TraitUnitsEqual(source.Unit(), target.Unit(), memo)) found = &target;
    return found != nullptr;
  }

  const View::Trait& source;
  ComparisonMemo& memo;
  std::size_t limit = SIZE_MAX;
  std::size_t seen = 0;
  bool over_limit = false;
  const View::Trait* found = nullptr;
};

bool TraitsIncludedIn(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo) {
  Detail::TraitIndex index(b.Traits(), memo);
  return AllOf(a.Traits(), [&](const View::Trait& source) { return index.FindEqual(source); });
}

// One direction would not do: {x: 1} is included in {x: 1, y: 2}, but not the other way round.
bool TraitsEqual(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo) {
  return TraitsIncludedIn(a, b, memo) && TraitsIncludedIn(b, a, memo);
}

bool Equal(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo) {
  memo.CountStep();
  if (&a == &b) return true;
  // Taken after the identity test, so a shared object costs a step but no level. The guard needs a
  // name, to hold the level until both comparisons are done.
  const DepthGuard level = memo.Descend(kSource, "UnitsEqual", __LINE__);
  return TraitsEqual(a, b, memo) && ValuesEqual(a, b, memo);
}

}  // namespace

namespace Detail {

struct TraitIndex::Gathered {
  std::map<std::string, std::vector<Candidate>, std::less<>> named;
};

TraitIndex::TraitIndex(const View::Traits& traits, ComparisonMemo& memo)
    : traits_(traits), memo_(memo) {}

TraitIndex::~TraitIndex() = default;

const View::Trait* TraitIndex::FindEqual(const View::Trait& trait) {
  const char* const name = trait.Name().Text();
  // Compares the text, since equal names may lie at different addresses. A name already known to
  // have many namesakes skips the linear search; should names alternate, that search is merely
  // repeated.
  if (!many_name_ || std::strcmp(many_name_, name) != 0) {
    TargetTraitsProcessor search{trait, memo_, kFewNamesakes};
    AnyOf(traits_, trait.Name(), search);
    if (!search.over_limit) return search.found;
    many_name_ = name;
  }
  return FindByHash(trait);
}

// Equality recurses through here once for each level of the trees, so the work that need not
// live across the recursion is done out of line.
const View::Trait* TraitIndex::FindByHash(const View::Trait& trait) {
  const std::vector<Candidate>& candidates = CandidatesNamed(trait.Name());
  const std::uint64_t key = TraitKey(trait, memo_.Hashes());
  const auto key_less = [](const Candidate& candidate, std::uint64_t key) {
    return candidate.key < key;
  };
  // Equal hashes only nominate a candidate, and the full comparison decides. With keys 3, 7, 7, 9
  // and a search for 7, the loop starts at the first 7, tests both and stops at 9.
  for (auto candidate = std::lower_bound(candidates.begin(), candidates.end(), key, key_less);
       candidate != candidates.end() && candidate->key == key; ++candidate) {
    if (TraitUnitsEqual(trait.Unit(), candidate->trait->Unit(), memo_)) return candidate->trait;
  }
  return nullptr;
}

// The returned reference stays valid when another name is gathered later, because a std::map does
// not move its nodes.
[[gnu::noinline]] const std::vector<TraitIndex::Candidate>& TraitIndex::CandidatesNamed(
    const Name& name) {
  if (!gathered_) gathered_ = std::make_unique<Gathered>();
  auto known = gathered_->named.find(std::string_view(name.Text()));
  if (known == gathered_->named.end()) {
    std::vector<Candidate> candidates;
    AnyOf(traits_, name, [&](const View::Trait& target) {
      candidates.push_back({TraitKey(target, memo_.Hashes()), &target});
      // False keeps the enumeration going, so that all namesakes are gathered.
      return false;
    });
    std::ranges::stable_sort(candidates, {}, &Candidate::key);
    // Stored only when complete and sorted: if hashing throws, no partial list is left to be taken
    // for the whole.
    known = gathered_->named.emplace(name.Text(), std::move(candidates)).first;
  }
  return known->second;
}

}  // namespace Detail

bool UnitsEqual(const View::Unit& a, const View::Unit& b) {
  ComparisonMemo memo;
  return Equal(a, b, memo);
}

bool ValuesEqual(const View::Unit& a, const View::Unit& b) {
  // The roots do not pass through Equal() on units here, which would have counted their level, so
  // the memo is told to start below them.
  ComparisonMemo memo(ComparisonMemo::kBelowRoots);
  return ValuesEqual(a, b, memo);
}

bool ArraysEqual(const View::ArrayValue& a, const View::ArrayValue& b) {
  ComparisonMemo memo(ComparisonMemo::kBelowRoots);
  return Equal(a, b, memo);
}

bool CompositesEqual(const View::CompositeValue& a, const View::CompositeValue& b) {
  ComparisonMemo memo(ComparisonMemo::kBelowRoots);
  return Equal(a, b, memo);
}

bool TraitsIncludedIn(const View::Unit& a, const View::Unit& b) {
  ComparisonMemo memo(ComparisonMemo::kBelowRoots);
  return TraitsIncludedIn(a, b, memo);
}

bool TraitsEqual(const View::Unit& a, const View::Unit& b) {
  ComparisonMemo memo(ComparisonMemo::kBelowRoots);
  return TraitsEqual(a, b, memo);
}

}  // namespace Por::Util
