#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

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
  using Interface::Unit;

  explicit NamedObject(const Por::Name& name, const auto&... value)
      : name_(name), unit_(value...) {}

  const Por::Name& Name() const override { return name_; }
  const View::Unit& Unit() const override { return unit_; }

 protected:
  Object<Holder>& Held() { return unit_; }

 private:
  Por::Name name_;
  Object<Holder> unit_;
};

// The hashes of a trait's unit, once they are known: nothing changes the unit of a trait once the
// trait is made, so they stay true. Threads that read one tree may each work them out and store
// them. unit_hash.cpp alone gives the words a meaning.
class KnownHash {
 public:
  static constexpr std::size_t kWords = 2;

  // Zero while it is not known.
  std::uint64_t Get(std::size_t word) const { return words_[word].load(std::memory_order_relaxed); }
  void Set(std::size_t word, std::uint64_t value) const {
    words_[word].store(value, std::memory_order_relaxed);
  }

 private:
  mutable std::array<std::atomic<std::uint64_t>, kWords> words_{};
};

}  // namespace Detail

template <class Holder>
struct NewTrait;

// Over an in-memory unit that is made for it and held by value, so that the two take one block and
// go with an ordinary delete: what this module's copies and builders make for the in-memory
// factory. A trait keeps its unit's hashes, so that ordering the namesakes of every level of a deep
// tree hashes each unit once.
template <class Holder>
class TraitObject final : public Detail::NamedObject<View::Trait, Holder>,
                          public Detail::KnownHash {
 public:
  using Detail::NamedObject<View::Trait, Holder>::NamedObject;

 private:
  friend struct NewTrait<Holder>;
};

// A trait of ours, and its unit to fill before anything else sees the trait. This is the only way
// to reach the unit of a trait for a change, so once the trait is handed on, its unit stays as it
// is.
template <class Holder>
struct NewTrait {
  explicit NewTrait(const Por::Name& name, const auto&... value)
      : made(std::make_unique<TraitObject<Holder>>(name, value...)), unit(made->Held()) {}

  std::unique_ptr<TraitObject<Holder>> made;
  Object<Holder>& unit;
};

// The hashes that `trait` keeps, when it is one of ours that keeps them; null for any other.
const Detail::KnownHash* KnownHashOf(const View::Trait& trait);

template <class Holder>
class PropertyObject final : public Detail::NamedObject<Construction::Property, Holder> {
 public:
  using Detail::NamedObject<Construction::Property, Holder>::NamedObject;
  using Detail::NamedObject<Construction::Property, Holder>::Held;
  using Detail::NamedObject<Construction::Property, Holder>::Unit;

  Construction::Unit& Unit() override { return this->Held(); }
};

}  // namespace Por
