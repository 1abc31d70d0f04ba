#include "enterprise/common/por/equal.h"

#include "enterprise/common/por/binary_value_operation.h"
#include "enterprise/common/por/compare_errors.h"
#include "enterprise/common/por/comparison_memo.h"
#include "enterprise/common/por/pair_walker.h"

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

// Stops at a trait that equals `source`.
struct TargetTraitsProcessor {
  bool operator()(const View::Trait& target) {
    const View::Unit& a = source.Unit();
    const View::Unit& b = target.Unit();
    if (memo.Answer(ComparisonMemo::Question::Equal, a, b, [&] { return Equal(a, b, memo); })) {
      found = &target;
    }
    return found != nullptr;
  }

  const View::Trait& source;
  ComparisonMemo& memo;
  const View::Trait* found = nullptr;
};

struct SourceTraitsIncludeProcessor {
  bool operator()(const View::Trait& source) const {
    return Detail::FindEqualTrait(target, source, memo) != nullptr;
  }

  const View::Traits& target;
  ComparisonMemo& memo;
};

bool TraitsIncludedIn(const View::Unit& a, const View::Unit& b, ComparisonMemo& memo) {
  return AllOf(a.Traits(), SourceTraitsIncludeProcessor{b.Traits(), memo});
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
