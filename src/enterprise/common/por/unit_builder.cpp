#include "enterprise/common/por/unit_builder.h"

#include "enterprise/common/por/unit_accumulator.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/walker.h"

namespace Por::Util {

UnitBuilderHandle UnitBuilderHandle::Nil() const {
  builder_->Nil();
  return *this;
}

UnitBuilderHandle UnitBuilderHandle::Array() const {
  builder_->Array();
  return *this;
}

UnitBuilderHandle UnitBuilderHandle::Composite() const {
  builder_->Composite();
  return *this;
}

UnitBuilderHandle UnitBuilderHandle::BeginProperty(const Name& name) const {
  builder_->BeginProperty(name);
  return *this;
}

UnitBuilderHandle UnitBuilderHandle::BeginTrait(const Name& name) const {
  builder_->BeginTrait(name);
  return *this;
}

UnitBuilderHandle UnitBuilderHandle::End() const {
  builder_->End();
  return *this;
}

UnitBuilderHandle UnitBuilderHandle::Append(const View::Unit& unit) const {
  EnsureWithinDepth(unit);  // Before the builder holds half of it.
  UnitBuilderHandle result = *this;
  UnitConstructingWalker walker(result);
  WalkValueFirstGuide guide;
  WalkUnitContent(unit, guide, walker);
  return result;
}

UnitBuilderHandle MakeUnitBuilder(Construction::UnitFactory& factory) {
  return {std::make_shared<UnitAccumulator>(factory), factory};
}

}  // namespace Por::Util
