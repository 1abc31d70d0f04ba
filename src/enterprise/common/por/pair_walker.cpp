#include "enterprise/common/por/pair_walker.h"

#include <algorithm>
#include <cstdint>

#include "enterprise/common/por/comparison_memo.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/utils.h"

namespace Por::Util {
namespace {

// `find_partner(collection, item)` gives null when the collection has none for the item.
template <class Collection, class Item, class FindPartner>
void WalkNamedItems(const Collection& left, const Collection& right, PairWalker<Item>& walker,
                    FindPartner find_partner) {
  const bool stopped = AnyOf(left, [&](const Item& item) {
    const Item* partner = find_partner(right, item);
    return partner ? walker.ProcessPair(item, *partner) : walker.ProcessLeftOverflow(item);
  });
  if (stopped) return;
  AnyOf(right, [&](const Item& item) {
    return !find_partner(left, item) && walker.ProcessRightOverflow(item);
  });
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
  WalkNamedItems(left.Traits(), right.Traits(), walker,
                 [&](const View::Traits& traits, const View::Trait& trait) {
                   return Detail::FindEqualTrait(traits, trait, memo);
                 });
}

void WalkArrayElements(const View::ArrayValue& left, const View::ArrayValue& right,
                       ArrayElementsWalker& walker) {
  const std::uint64_t left_size = left.Size();
  const std::uint64_t right_size = right.Size();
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
  WalkNamedItems(left, right, walker,
                 [](const View::CompositeValue& composite, const View::Property& property) {
                   return FindProperty(composite, property.Name());
                 });
}

}  // namespace Por::Util
