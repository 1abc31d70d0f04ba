#pragma once

#include "enterprise/common/por/unit.h"

// Views that hand a unit on without some of its traits, and without copying it. Only the top
// unit's traits are filtered. What is wrapped must outlive the view.
namespace Por::View {

// Shows the value of another unit; a subclass decides on the traits.
class DelegatingUnit : public Unit {
 public:
  explicit DelegatingUnit(const Unit& wrapped) : wrapped_(&wrapped) {}

  void Accept(UnitReader& reader) const override { wrapped_->Accept(reader); }

 private:
  const Unit* wrapped_;
};

// Shows only the traits of one name or, with `exclude`, all the others.
class SieveTraits final : public Traits {
 public:
  SieveTraits(const Traits& wrapped, const Name& name, bool exclude)
      : wrapped_(&wrapped), name_(name), exclude_(exclude) {}

  void Enumerate(ItemProcessor<const Trait>& processor) const override;
  void Enumerate(const Name& name, ItemProcessor<const Trait>& processor) const override;

 private:
  const Traits* wrapped_;
  Name name_;
  bool exclude_;
};

class SieveTraitsUnit : public DelegatingUnit {
 public:
  SieveTraitsUnit(const Unit& wrapped, const Name& name, bool exclude)
      : DelegatingUnit(wrapped), traits_(wrapped.Traits(), name, exclude) {}

  const View::Traits& Traits() const override { return traits_; }

 private:
  SieveTraits traits_;
};

class ExcludeTraitUnit final : public SieveTraitsUnit {
 public:
  ExcludeTraitUnit(const Unit& wrapped, const Name& name) : SieveTraitsUnit(wrapped, name, true) {}
};

}  // namespace Por::View
