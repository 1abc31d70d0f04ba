#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

// Whether an object is of one of this module's own classes is decided here, and only here: by the
// address of the type information of its exact type.
//
// Every module has type information of its own, so no object of another module passes, also where
// its class has the name of one of ours, as when it was built from another revision of these
// headers. Only the address is read, never the information itself, so the objects of a module
// built without type information are told apart as well. Nothing else, and no dynamic_cast, which
// compares names and reads what such a module lacks, may look at another module's object.
namespace Por::Detail {

// The address of the type information of the exact type of `object`.
template <class Object>
const void* ExactType(const Object& object) noexcept {
  static_assert(std::is_polymorphic_v<Object>);
  return &typeid(object);
}

// `object` as `Ours`, when that is its exact type; otherwise null. `Ours` is final, so that no
// class derived from it, perhaps another module's, goes unnoticed.
template <class Ours, class Object>
Ours* AsOurs(Object& object) noexcept {
  static_assert(std::is_final_v<Ours> && std::is_base_of_v<Object, std::remove_const_t<Ours>>);
  return ExactType(object) == &typeid(Ours) ? static_cast<Ours*>(&object) : nullptr;
}

// What belongs to each of a few exact types, found in about one probe.
template <class Value>
class ExactTypes {
 public:
  // At most kSlots / 2 types are inserted; `missing` is the answer for every other.
  static constexpr std::size_t kSlots = 64;

  explicit ExactTypes(Value missing) { slots_.fill({nullptr, missing}); }

  template <class Ours>
  void Insert(Value value) {
    static_assert(std::is_final_v<Ours>);
    const void* const type = &typeid(Ours);
    std::size_t slot = SlotOf(type);
    while (slots_[slot].type) slot = (slot + 1) % kSlots;
    slots_[slot] = {type, value};
  }

  template <class Object>
  Value Find(const Object& object) const noexcept {
    const void* const type = ExactType(object);
    // A module without type information gives null, which ends at the first free slot.
    for (std::size_t slot = SlotOf(type);; slot = (slot + 1) % kSlots) {
      if (slots_[slot].type == type || !slots_[slot].type) return slots_[slot].value;
    }
  }

 private:
  struct Slot {
    const void* type;
    Value value;
  };

  static std::size_t SlotOf(const void* type) noexcept {
    constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(type) * kGoldenRatio) >> 58);
  }

  std::array<Slot, kSlots> slots_;
};

}  // namespace Por::Detail
