/*
 * Matches the contents of two containers and reports the outcome to a walker. Traits and
 * properties share one two-pass routine that takes the partner lookups as callables, while array
 * elements are matched by position. Trait lookups also need a comparison memo, which a standalone
 * call makes for itself and a larger comparison passes in.
 */
#include "enterprise/common/por/pair_walker.h"

#include <algorithm>
#include <cstdint>

#include "enterprise/common/por/comparison_memo.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/utils.h"

namespace Por::Util {
namespace {

// `in_right(item)` and `in_left(item)` give the partner of an item on the other side, or null.
template <class Collection, class Item, class InRight, class InLeft>
void WalkNamedItems(const Collection& left, const Collection& right, PairWalker<Item>& walker,
                    InRight in_right, InLeft in_left) {
  // A partner is looked up, not used up: two equal traits on the left and one on the right give
  // two pairs and no overflow.
  const bool stopped = AnyOf(left, [&](const Item& item) {
    const Item* partner = in_right(item);
    return partner ? walker.ProcessPair(item, *partner) : walker.ProcessLeftOverflow(item);
  });
  if (stopped) return;
  // A right item with a match on the left is passed over, even when the first pass paired that
  // match with an earlier duplicate.
  AnyOf(right,
        [&](const Item& item) { return !in_left(item) && walker.ProcessRightOverflow(item); });
}

// `index` is below the size.
const View::Unit& ElementAt(const View::ArrayValue& array, std::uint64_t index) {
  ItemResolver<const View::Unit> element;
  array.At(index, element);
  return *element.Result();
}

}  // namespace

void WalkUnitTraits(const View::Unit& left, const View::Unit& right, UnitTraitsWalker& walker) {
  Detail::ComparisonMemo memo(Detail::ComparisonMemo::kBelowRoots);
  WalkUnitTraits(left, right, walker, memo);
}

void WalkUnitTraits(const View::Unit& left, const View::Unit& right, UnitTraitsWalker& walker,
                    Detail::ComparisonMemo& memo) {
  // One index for each direction of lookup, both over the same memo.
  Detail::TraitIndex in_right(right.Traits(), memo);
  Detail::TraitIndex in_left(left.Traits(), memo);
  WalkNamedItems(
      left.Traits(), right.Traits(), walker,
      [&](const View::Trait& trait) { return in_right.FindEqual(trait); },
      [&](const View::Trait& trait) { return in_left.FindEqual(trait); });
}

void WalkArrayElements(const View::ArrayValue& left, const View::ArrayValue& right,
                       ArrayElementsWalker& walker) {
  const std::uint64_t left_size = left.Size();
  const std::uint64_t right_size = right.Size();
  // With sizes 3 and 5, indexes 0 to 2 are paired, the left loop does nothing, and the right loop
  // reports 3 and 4.
  const std::uint64_t pairs = std::min(left_size, right_size);
  for (std::uint64_t i = 0; i < pairs; ++i) {
    const View::Unit& element = ElementAt(left, i);
    if (walker.ProcessPair(element, ElementAt(right, i))) return;
  }
  for (std::uint64_t i = pairs; i < left_size; ++i) {
    if (walker.ProcessLeftOverflow(ElementAt(left, i))) return;
  }
  for (std::uint64_t i = pairs; i < right_size; ++i) {
    if (walker.ProcessRightOverflow(ElementAt(right, i))) return;
  }
}

void WalkCompositeProperties(const View::CompositeValue& left, const View::CompositeValue& right,
                             CompositePropertyWalker& walker) {
  WalkNamedItems(
      left, right, walker,
      [&](const View::Property& property) { return FindProperty(right, property.Name()); },
      [&](const View::Property& property) { return FindProperty(left, property.Name()); });
}

}  // namespace Por::Util
