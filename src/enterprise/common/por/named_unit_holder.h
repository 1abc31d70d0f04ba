#pragma once

#include <new>

#include "enterprise/common/por/unit.h"

// The in-memory trait and property. Each copies the name and owns the unit, which must not be null.
//
// The in-memory factory leaves room in front of each unit it makes, and builds the trait or
// property that comes to hold the unit there: the two then take one block, which the unit frees
// when the holder is deleted. Such a holder is destroyed only by deleting it, as its owner does.
namespace Por {

class TraitHolder final : public View::Trait {
 public:
  TraitHolder(const Por::Name& name, UnitPtr&& unit);

  // Builds the trait in `room`, which lies in the block of `unit`.
  static TraitPtr MakeInRoom(void* room, const Por::Name& name, UnitPtr&& unit);

  const Por::Name& Name() const override { return name_; }
  const View::Unit& Unit() const override { return *unit_; }

  static void operator delete(TraitHolder* holder, std::destroying_delete_t);

 private:
  Por::Name name_;
  UnitPtr unit_;
  bool in_room_ = false;
};

class PropertyHolder final : public Construction::Property {
 public:
  PropertyHolder(const Por::Name& name, UnitPtr&& unit);

  // Builds the property in `room`, which lies in the block of `unit`.
  static PropertyPtr MakeInRoom(void* room, const Por::Name& name, UnitPtr&& unit);

  const Por::Name& Name() const override { return name_; }
  const View::Unit& Unit() const override { return *unit_; }
  Construction::Unit& Unit() override { return *unit_; }

  static void operator delete(PropertyHolder* holder, std::destroying_delete_t);

 private:
  Por::Name name_;
  UnitPtr unit_;
  bool in_room_ = false;
};

}  // namespace Por
