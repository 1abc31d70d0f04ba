#include "enterprise/common/por/walker.h"

#include <cstddef>

#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/visitors.h"

namespace Por::Util {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/walker"};

// `depth` is the level of the unit above `unit`.
void Walk(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker, std::size_t& depth);

// Walks on into the units that one unit holds.
class HierarchyWalker final : public ItemProcessor<const View::Unit>,
                              public ItemProcessor<const View::Property>,
                              public ItemProcessor<const View::Trait> {
 public:
  HierarchyWalker(TraitValueGuide& guide, UnitWalker& walker, std::size_t& depth)
      : guide_(guide), walker_(walker), depth_(depth) {}

  bool Process(const View::Unit& unit) override {
    Walk(unit, guide_, walker_, depth_);
    return false;
  }

  bool Process(const View::Property& property) override {
    walker_.Property(property.Name());
    return Process(property.Unit());
  }

  bool Process(const View::Trait& trait) override {
    walker_.Trait(trait.Name());
    return Process(trait.Unit());
  }

 private:
  TraitValueGuide& guide_;
  UnitWalker& walker_;
  std::size_t& depth_;
};

class HierarchyWalkerCrossroad final : public TraitValueCrossroad {
 public:
  HierarchyWalkerCrossroad(TraitValueGuide& guide, UnitWalker& walker, const View::Unit& unit,
                           std::size_t& depth)
      : walker_(walker), unit_(unit), below_(guide, walker, depth) {}

  void WalkValue(bool with_children) override {
    View::Visit(unit_, Overloaded{
                           [&](const View::NilValue& nil) { walker_.Nil(&nil); },
                           [&](const DataValue auto& data) { walker_.Value(data.Get()); },
                           [&](const View::ArrayValue& array) {
                             walker_.Array(&array);
                             if (with_children) array.Enumerate(below_);
                           },
                           [&](const View::CompositeValue& composite) {
                             walker_.Composite(&composite);
                             if (with_children) composite.Enumerate(below_);
                           },
                       });
  }

  void WalkTraits() override { unit_.Traits().Enumerate(below_); }

 private:
  UnitWalker& walker_;
  const View::Unit& unit_;
  HierarchyWalker below_;
};

void WalkContent(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker,
                 std::size_t& depth) {
  const DepthGuard level(depth, kSource, "WalkUnit", __LINE__);
  HierarchyWalkerCrossroad crossroad(guide, walker, unit, depth);
  guide.Guide(crossroad);
}

void Walk(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker, std::size_t& depth) {
  walker.BeginUnit();
  WalkContent(unit, guide, walker, depth);
  walker.EndUnit();
}

}  // namespace

void WalkValueFirstGuide::Guide(TraitValueCrossroad& crossroad) {
  crossroad.WalkValue(/*with_children=*/true);
  crossroad.WalkTraits();
}

void WalkUnit(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker) {
  std::size_t depth = 0;
  Walk(unit, guide, walker, depth);
}

void WalkUnitContent(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker) {
  std::size_t depth = 0;
  WalkContent(unit, guide, walker, depth);
}

}  // namespace Por::Util
