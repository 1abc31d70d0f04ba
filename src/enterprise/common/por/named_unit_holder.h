#pragma once

#include "enterprise/common/por/unit.h"

// The in-memory trait and property. Each copies the name and owns the unit, which must not be null.
namespace Por {

class TraitHolder final : public View::Trait {
 public:
  TraitHolder(const Por::Name& name, UnitPtr&& unit);

  const Por::Name& Name() const override { return name_; }
  const View::Unit& Unit() const override { return *unit_; }

 private:
  Por::Name name_;
  UnitPtr unit_;
};

class PropertyHolder final : public Construction::Property {
 public:
  PropertyHolder(const Por::Name& name, UnitPtr&& unit);

  const Por::Name& Name() const override { return name_; }
  const View::Unit& Unit() const override { return *unit_; }
  Construction::Unit& Unit() override { return *unit_; }

 private:
  Por::Name name_;
  UnitPtr unit_;
};

}  // namespace Por
