#pragma once

#include <atomic>
#include <cstdint>

#include "enterprise/common/por/object.h"
#include "enterprise/common/por/unit.h"

// The in-memory traits and properties. Each copies the name and owns its unit.
namespace Por {

// Over a unit of any module, which must not be null: what the factory's CreateTrait and
// CreateProperty make.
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

namespace Detail {

template <class Interface, class Holder>
class NamedObject : public Interface {
 public:
  explicit NamedObject(const Por::Name& name, const auto&... value)
      : name_(name), unit_(value...) {}

  const Por::Name& Name() const override { return name_; }
  const View::Unit& Unit() const override { return unit_; }
  Object<Holder>& Held() { return unit_; }

 private:
  Por::Name name_;
  Object<Holder> unit_;
};

// The hash of a trait's unit, once it is known: nothing changes the unit of a trait once the trait
// is made, so the hash stays true. Threads that read one tree may each work it out and store it.
class KnownHash {
 public:
  // Zero while it is not known.
  std::uint64_t Get() const { return word_.load(std::memory_order_relaxed); }
  void Set(std::uint64_t word) const { word_.store(word, std::memory_order_relaxed); }

 private:
  mutable std::atomic<std::uint64_t> word_{0};
};

}  // namespace Detail

// Over an in-memory unit that is made for it and held by value, so that the two take one block and
// go with an ordinary delete: what this module's copies and builders make for the in-memory
// factory. A trait keeps its unit's hash, so that ordering the namesakes of every level of a deep
// tree hashes each unit once.
template <class Holder>
class TraitObject final : public Detail::NamedObject<View::Trait, Holder>,
                          public Detail::KnownHash {
 public:
  using Detail::NamedObject<View::Trait, Holder>::NamedObject;
};

template <class Holder>
class PropertyObject final : public Detail::NamedObject<Construction::Property, Holder> {
 public:
  using Detail::NamedObject<Construction::Property, Holder>::NamedObject;
  using Detail::NamedObject<Construction::Property, Holder>::Unit;

  Construction::Unit& Unit() override { return this->Held(); }
};

}  // namespace Por
