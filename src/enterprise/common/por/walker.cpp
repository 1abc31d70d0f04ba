#include "enterprise/common/por/walker.h"

#include "enterprise/common/por/visitors.h"

namespace Por::Util {
namespace {

// Walks on into the units that one unit holds.
class HierarchyWalker final : public ItemProcessor<const View::Unit>,
                              public ItemProcessor<const View::Property>,
                              public ItemProcessor<const View::Trait> {
 public:
  HierarchyWalker(TraitValueGuide& guide, UnitWalker& walker) : guide_(guide), walker_(walker) {}

  bool Process(const View::Unit& unit) override {
    WalkUnit(unit, guide_, walker_);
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
};

class HierarchyWalkerCrossroad final : public TraitValueCrossroad {
 public:
  HierarchyWalkerCrossroad(TraitValueGuide& guide, UnitWalker& walker, const View::Unit& unit)
      : walker_(walker), unit_(unit), below_(guide, walker) {}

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

}  // namespace

void WalkValueFirstGuide::Guide(TraitValueCrossroad& crossroad) {
  crossroad.WalkValue(/*with_children=*/true);
  crossroad.WalkTraits();
}

void WalkUnit(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker) {
  walker.BeginUnit();
  WalkUnitContent(unit, guide, walker);
  walker.EndUnit();
}

void WalkUnitContent(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker) {
  HierarchyWalkerCrossroad crossroad(guide, walker, unit);
  guide.Guide(crossroad);
}

}  // namespace Por::Util
