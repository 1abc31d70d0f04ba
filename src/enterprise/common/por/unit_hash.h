#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "enterprise/common/por/unit.h"

namespace Por::Detail {
class KnownHash;
}

// Hashes of a unit that equal units share, for sorting out those that UnitsEqual() calls equal
// where CompareUnits() cannot: the order has ties between units that are not equal, and cycles.
namespace Por::Util {

struct UnitHash {
  // The same in every process, for an order that must not change from one to the next. Anyone can
  // make unequal units share it, so it decides nothing but where namesakes start to be ordered.
  std::uint64_t order = 0;
  // Keyed afresh in each process, so that no one can choose units that share it: what tells which
  // units may be equal. A NaN counts by the unit that holds it, since it equals only itself.
  std::uint64_t key = 0;
  // The unit holds a NaN somewhere that equality looks, so it equals only itself, or a unit of
  // another module that holds the very same NaN unit.
  bool equals_only_itself = false;
};

// What TraitKey() worked out for a unit.
struct CachedHash {
  static constexpr std::size_t kAnyLevel = SIZE_MAX;

  UnitHash hash;
  // Of a unit that reaches nowhere below the depth limit: the levels that it takes.
  std::size_t levels = 0;
  // Of one that does: the level above it, the only one where it counts so.
  std::size_t above = kAnyLevel;
};

// The hashes of units that TraitKey() met, for the keys of units that share them. The units must
// stay where they are, unchanged, while it is in use.
struct UnitHashCache {
  std::unordered_map<const View::Unit*, CachedHash> units;
  // Whether any of them reaches below the limit, which a unit on any level may then meet.
  bool any_below = false;
};

// Linear in the size of the tree, except that a unit's traits, and the properties of another
// module's composite, are sorted by their hashes. A unit deeper than kMaxUnitDepth throws
// Errors::TypeMismatch.
//
// Equal units hash alike, however they are seen: the properties and traits count as sets, and zeros
// of either sign alike.
UnitHash HashUnit(const View::Unit& unit);

// The hashes of the trait's unit, with their lowest bits clear. A trait of ours works them out
// once and keeps them, since its unit never changes; so each unit of a tree is hashed once, however
// many of the levels above it hash their traits.
UnitHash HashTrait(const View::Trait& trait);

// The key of HashTrait() for a trait's unit of any depth, which never fails for its depth. Within
// kMaxUnitDepth it is that key; below the limit everything counts as one constant, so equal units
// still share it, and units that agree down to the limit are told apart by equality alone. `cache`
// keeps the hashes of the units that it has worked out, for the keys of units that share them; the
// hashes that traits keep are not read here, since nothing says how deep their units reach.
std::uint64_t TraitKey(const View::Trait& trait, UnitHashCache& cache);

// Lets `copy`, a new trait whose unit will be a copy of that of `source`, keep what `source` knows
// of its hashes: all of it, but for the key of a unit that holds a NaN, which is another unit's.
void KeepHashes(const View::Trait& source, const Por::Detail::KnownHash& copy);

}  // namespace Por::Util
