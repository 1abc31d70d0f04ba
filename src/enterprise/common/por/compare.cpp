#include "enterprise/common/por/compare.h"

#include <cstddef>
#include <string_view>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/binary_value_operation.h"
#include "enterprise/common/por/comparison_memo.h"
#include "enterprise/common/por/pair_walker.h"
#include "enterprise/common/por/three_way.h"

namespace Por::Util {
namespace {

using Detail::ComparisonMemo;
using Detail::ThreeWay;

constexpr Common::SourceFile kSource{"enterprise/common/por/compare"};

// One comparison, from the roots down.
class Comparison : Common::NonCopyable {
 public:
  explicit Comparison(std::size_t depth = 0) : memo_(depth) {}

  int Units(const View::Unit& a, const View::Unit& b);
  int Values(const View::Unit& a, const View::Unit& b);
  int Arrays(const View::ArrayValue& a, const View::ArrayValue& b);
  int Composites(const View::CompositeValue& a, const View::CompositeValue& b);
  int Traits(const View::Unit& a, const View::Unit& b);

  // For the units of two traits that have one name and one owner.
  bool NamesakeLess(const View::Unit& a, const View::Unit& b);

 private:
  ComparisonMemo memo_;
};

struct PerformValueCompare {
  void Apply(ValueKind a, ValueKind b) { result = ThreeWay(a, b); }
  void Apply(const View::NilValue&, const View::NilValue&) {}

  template <DataType T>
  void Apply(const View::Value<T>& a, const View::Value<T>& b) {
    result = ThreeWay(a.Get(), b.Get());
  }

  void Apply(const View::Value<Common::Error>& a, const View::Value<Common::Error>& b) {
    result = CompareErrors(a.Get(), b.Get());
  }

  void Apply(const View::ArrayValue& a, const View::ArrayValue& b) {
    result = comparison.Arrays(a, b);
  }

  void Apply(const View::CompositeValue& a, const View::CompositeValue& b) {
    result = comparison.Composites(a, b);
  }

  Comparison& comparison;
  int result = 0;
};

class ArrayComparisonWalker final : public ArrayElementsWalker {
 public:
  explicit ArrayComparisonWalker(Comparison& comparison) : comparison_(comparison) {}

  bool ProcessPair(const View::Unit& left, const View::Unit& right) override {
    return Decide(comparison_.Units(left, right));
  }
  bool ProcessLeftOverflow(const View::Unit&) override { return Decide(1); }
  bool ProcessRightOverflow(const View::Unit&) override { return Decide(-1); }

  int Result() const { return result_; }

 private:
  bool Decide(int order) {
    result_ = order;
    return order != 0;
  }

  Comparison& comparison_;
  int result_ = 0;
};

class CompositeComparisonWalker final : public CompositePropertyWalker {
 public:
  explicit CompositeComparisonWalker(Comparison& comparison) : comparison_(comparison) {}

  bool ProcessPair(const View::Property& left, const View::Property& right) override {
    if (by_values_ == 0 && !NamesDiffer()) {
      by_values_ = comparison_.Units(left.Unit(), right.Unit());
    }
    return false;
  }
  bool ProcessLeftOverflow(const View::Property& left) override { return Note(left_only_, left); }
  bool ProcessRightOverflow(const View::Property& right) override {
    return Note(right_only_, right);
  }

  int Result() const { return NamesDiffer() ? ThreeWay(left_only_, right_only_) : by_values_; }

 private:
  bool NamesDiffer() const { return !left_only_.empty() || !right_only_.empty(); }

  bool Note(std::string_view& name, const View::Property& property) {
    if (name.empty()) name = property.Name().Text();
    return !left_only_.empty() && !right_only_.empty();
  }

  Comparison& comparison_;
  int by_values_ = 0;
  // Each side's first name that the other lacks. The empty name goes unnoticed.
  std::string_view left_only_;
  std::string_view right_only_;
};

class TraitsComparisonWalker final : public UnitTraitsWalker {
 public:
  explicit TraitsComparisonWalker(Comparison& comparison) : comparison_(comparison) {}

  // Partners are equal, and equal units compare 0.
  bool ProcessPair(const View::Trait&, const View::Trait&) override { return false; }
  bool ProcessLeftOverflow(const View::Trait& left) override { return Note(left_, left); }
  bool ProcessRightOverflow(const View::Trait& right) override { return Note(right_, right); }

  int Result() const {
    const View::Trait* left = left_.least;
    const View::Trait* right = right_.least;
    if (!left || !right) return ThreeWay(left != nullptr, right != nullptr);
    if (int order = ThreeWay(left->Name(), right->Name())) return order;
    return comparison_.Units(left->Unit(), right->Unit());
  }

 private:
  struct Side {
    const View::Trait* least = nullptr;  // Among those without partner, of the first such name.
    bool done = false;                   // That name has been passed.
  };

  bool Note(Side& side, const View::Trait& trait) {
    if (side.done || (side.least && trait.Name() != side.least->Name())) {
      side.done = true;
    } else if (!side.least || comparison_.NamesakeLess(trait.Unit(), side.least->Unit())) {
      side.least = &trait;
    }
    return left_.done && right_.done;
  }

  Comparison& comparison_;
  Side left_;
  Side right_;
};

int Comparison::Units(const View::Unit& a, const View::Unit& b) {
  memo_.CountStep();
  if (&a == &b) return 0;
  const DepthGuard level = memo_.Descend(kSource, "CompareUnits", __LINE__);
  if (int order = Values(a, b)) return order;
  return Traits(a, b);
}

int Comparison::Values(const View::Unit& a, const View::Unit& b) {
  PerformValueCompare compare{*this};
  View::Visit(a, BinaryValueOperation::LeftResolver<PerformValueCompare>{compare, b});
  return compare.result;
}

int Comparison::Arrays(const View::ArrayValue& a, const View::ArrayValue& b) {
  if (int order = ThreeWay(a.Size(), b.Size())) return order;
  ArrayComparisonWalker walker(*this);
  WalkArrayElements(a, b, walker);
  return walker.Result();
}

int Comparison::Composites(const View::CompositeValue& a, const View::CompositeValue& b) {
  CompositeComparisonWalker walker(*this);
  WalkCompositeProperties(a, b, walker);
  return walker.Result();
}

int Comparison::Traits(const View::Unit& a, const View::Unit& b) {
  TraitsComparisonWalker walker(*this);
  WalkUnitTraits(a, b, walker, memo_);
  return walker.Result();
}

bool Comparison::NamesakeLess(const View::Unit& a, const View::Unit& b) {
  return memo_.Answer(ComparisonMemo::Question::Less, a, b, [&] { return Units(a, b) < 0; });
}

}  // namespace

int CompareUnits(const View::Unit& a, const View::Unit& b) { return Comparison().Units(a, b); }

bool UnitLess(const View::Unit& a, const View::Unit& b) { return CompareUnits(a, b) < 0; }

int CompareValues(const View::Unit& a, const View::Unit& b) {
  return Comparison(ComparisonMemo::kBelowRoots).Values(a, b);
}

int CompareArrays(const View::ArrayValue& a, const View::ArrayValue& b) {
  return Comparison(ComparisonMemo::kBelowRoots).Arrays(a, b);
}

int CompareComposites(const View::CompositeValue& a, const View::CompositeValue& b) {
  return Comparison(ComparisonMemo::kBelowRoots).Composites(a, b);
}

int CompareTraits(const View::Unit& a, const View::Unit& b) {
  return Comparison(ComparisonMemo::kBelowRoots).Traits(a, b);
}

}  // namespace Por::Util
