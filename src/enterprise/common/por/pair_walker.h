#pragma once

#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"

// Walks two containers side by side. Neither may change meanwhile.
namespace Por::Util {

namespace Detail {
class ComparisonMemo;
}

// Hears first of each left item, with its partner or without, and then of each right item that has
// no partner. True stops the walk.
template <class Item>
class PairWalker : Common::NonCopyable {
 public:
  virtual ~PairWalker() = default;

  virtual bool ProcessPair(const Item& left, const Item& right) = 0;
  virtual bool ProcessLeftOverflow(const Item& left) = 0;
  virtual bool ProcessRightOverflow(const Item& right) = 0;
};

using UnitTraitsWalker = PairWalker<View::Trait>;
using ArrayElementsWalker = PairWalker<View::Unit>;
using CompositePropertyWalker = PairWalker<View::Property>;

// A trait's partner is the first on the other side with the same name and an equal unit.
void WalkUnitTraits(const View::Unit& left, const View::Unit& right, UnitTraitsWalker& walker);

// The same as one step of a larger comparison.
void WalkUnitTraits(const View::Unit& left, const View::Unit& right, UnitTraitsWalker& walker,
                    Detail::ComparisonMemo& memo);

// An element's partner has the same index.
void WalkArrayElements(const View::ArrayValue& left, const View::ArrayValue& right,
                       ArrayElementsWalker& walker);

// A property's partner has the same name.
void WalkCompositeProperties(const View::CompositeValue& left, const View::CompositeValue& right,
                             CompositePropertyWalker& walker);

}  // namespace Por::Util
