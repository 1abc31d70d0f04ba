#include "enterprise/common/por/equal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "enterprise/common/por/binary_value_operation.h"
#include "enterprise/common/por/compare_errors.h"
#include "enterprise/common/por/comparison_memo.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/item_processor.h"
#include "enterprise/common/por/pair_walker.h"
#include "enterprise/common/por/unit_hash.h"

namespace Por::Util {
namespace {

using Detail::ComparisonMemo;

constexpr Common::SourceFile kSource{"enterprise/common/por/equal"};

bool Equal(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo);

bool Equal(const View::Property& a, const View::Property& b, ComparisonMemo& memo) {
  return Equal(a.Unit(), b.Unit(), memo);
}

template <class Item>
class EqualityChecker final : public PairWalker<Item> {
 public:
  explicit EqualityChecker(ComparisonMemo& memo) : memo_(memo) {}

  bool ProcessPair(const Item& left, const Item& right) override {
    return different_ = !Equal(left, right, memo_);
  }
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

struct ValueComparator {
  void Apply(ValueKind, ValueKind) { equal = false; }
  void Apply(const View::NilValue&, const View::NilValue&) { equal = true; }

  template <DataType T>
  void Apply(const View::Value<T>& a, const View::Value<T>& b) {
    equal = a.Get() == b.Get();
  }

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

bool ValuesEqual(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo) {
  ValueComparator comparator{memo};
  View::Visit(a, BinaryValueOperation::LeftResolver<ValueComparator>{comparator, b});
  return comparator.equal;
}

bool TraitUnitsEqual(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo) {
  return memo.Answer(ComparisonMemo::Question::Equal, a, b, [&] { return Equal(a, b, memo); });
}

// Up to this many namesakes are searched one by one, each against each.
constexpr std::size_t kFewNamesakes = 8;

// Stops at a trait that equals `source`, or at the one past `limit`.
struct TargetTraitsProcessor {
  bool operator()(const View::Trait& target) {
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

// None for a unit too deep to hash, which the search one by one may still tell apart without
// reaching its depth.
std::optional<UnitHash> HashWithinDepth(const View::Unit& unit, ComparisonMemo& memo) {
  try {
    return HashUnit(unit, &memo.Hashes());
  } catch (const Common::Error& error) {
    if (error.Code() != Errors::TypeMismatch) throw;
    return std::nullopt;
  }
}

// Whether the traits of one unit each have an equal namesake among `target`.
//
// A trait meets the first few namesakes in `target` one by one. Where there are more, they are
// sorted by hash once, and a trait meets only those of its own hash: equal units hash alike. A unit
// with a NaN equals only itself, unless another module hands out one NaN unit inside two of its
// units, so such a trait looks for itself first and meets the rest of its hash only when it is not
// there; with in-memory units that ends the test.
class Inclusion {
 public:
  Inclusion(const View::Traits& target, ComparisonMemo& memo) : target_(target), memo_(memo) {}

  bool Includes(const View::Trait& source) {
    if (many_name_ != source.Name().Text()) {
      TargetTraitsProcessor search{source, memo_, kFewNamesakes};
      AnyOf(target_, source.Name(), search);
      if (!search.over_limit) return search.found != nullptr;
      many_name_ = source.Name().Text();
    }
    return FoundByHash(source);
  }

 private:
  struct Candidate {
    std::uint64_t hash;
    std::uintptr_t address;
    const View::Unit* unit = nullptr;

    // Where in the sorted order it lies.
    std::pair<std::uint64_t, std::uintptr_t> Key() const { return {hash, address}; }
  };

  bool FoundByHash(const View::Trait& source) {
    const View::Unit& unit = source.Unit();
    const std::vector<Candidate>* candidates = CandidatesNamed(source.Name());
    const std::optional<UnitHash> hash = candidates ? HashWithinDepth(unit, memo_) : std::nullopt;
    if (!hash) return Detail::FindEqualTrait(target_, source, memo_) != nullptr;

    const auto same_hash = std::ranges::equal_range(*candidates, hash->value, {}, &Candidate::hash);
    if (hash->equals_only_itself &&
        std::ranges::binary_search(same_hash, std::pair(hash->value, Address(unit)), {},
                                   &Candidate::Key)) {
      return true;
    }
    return std::ranges::any_of(same_hash, [&](const Candidate& candidate) {
      return TraitUnitsEqual(unit, *candidate.unit, memo_);
    });
  }

  static std::uintptr_t Address(const View::Unit& unit) {
    return reinterpret_cast<std::uintptr_t>(&unit);
  }

  // Sorted by hash and address, or null when one of them is too deep to hash.
  const std::vector<Candidate>* CandidatesNamed(const Name& name) {
    auto known = candidates_.find(std::string_view(name.Text()));
    if (known == candidates_.end()) known = candidates_.emplace(name.Text(), Gather(name)).first;
    return known->second ? &*known->second : nullptr;
  }

  std::optional<std::vector<Candidate>> Gather(const Name& name) const {
    std::vector<Candidate> candidates;
    const bool too_deep = AnyOf(target_, name, [&](const View::Trait& trait) {
      const std::optional<UnitHash> hash = HashWithinDepth(trait.Unit(), memo_);
      if (hash) candidates.push_back({hash->value, Address(trait.Unit()), &trait.Unit()});
      return !hash;
    });
    if (too_deep) return std::nullopt;
    std::ranges::sort(candidates, {}, &Candidate::Key);
    return candidates;
  }

  const View::Traits& target_;
  ComparisonMemo& memo_;
  // The last name found to have more than a few namesakes in `target`. Traits mostly come grouped
  // by name, and the text is a trait's, which outlives the test.
  std::optional<std::string_view> many_name_;
  std::map<std::string, std::optional<std::vector<Candidate>>, std::less<>> candidates_;
};

bool TraitsIncludedIn(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo) {
  Inclusion inclusion(b.Traits(), memo);
  return AllOf(a.Traits(), [&](const View::Trait& source) { return inclusion.Includes(source); });
}

bool TraitsEqual(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo) {
  return TraitsIncludedIn(a, b, memo) && TraitsIncludedIn(b, a, memo);
}

bool Equal(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo) {
  memo.CountStep();
  if (&a == &b) return true;
  const DepthGuard level = memo.Descend(kSource, "UnitsEqual", __LINE__);
  return TraitsEqual(a, b, memo) && ValuesEqual(a, b, memo);
}

}  // namespace

const View::Trait* Detail::FindEqualTrait(const View::Traits& traits, const View::Trait& trait,
                                          ComparisonMemo& memo) {
  TargetTraitsProcessor processor{trait, memo};
  AnyOf(traits, trait.Name(), processor);
  return processor.found;
}

bool UnitsEqual(const View::Unit& a, const View::Unit& b) {
  ComparisonMemo memo;
  return Equal(a, b, memo);
}

bool ValuesEqual(const View::Unit& a, const View::Unit& b) {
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
