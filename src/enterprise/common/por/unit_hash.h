#pragma once

#include <cstdint>
#include <unordered_map>

#include "enterprise/common/por/unit.h"

// A hash of a unit that equal units share, for sorting out those that UnitsEqual() calls equal
// where CompareUnits() cannot: the order has ties between units that are not equal, and cycles.
namespace Por::Util {

struct UnitHash {
  // The same for any two units that UnitsEqual() calls equal. Zeros of either sign hash alike, and
  // the properties and traits count as sets.
  std::uint64_t value = 0;
  // The unit holds a NaN somewhere that equality looks, so it equals no other unit. A NaN hashes
  // by its bits.
  bool equals_only_itself = false;
};

// The hashes of units met as traits, or as the root, whose trees were not small, for hashing many
// units that share subtrees. The units must stay where they are, unchanged, while it is in use.
using UnitHashCache = std::unordered_map<const View::Unit*, UnitHash>;

// Linear in the size of the tree, except that a unit's traits are sorted by their hashes. A unit
// deeper than kMaxUnitDepth throws Errors::TypeMismatch, unless `cache` has its hash already.
UnitHash HashUnit(const View::Unit& unit, UnitHashCache* cache = nullptr);

// The hash of the trait's unit, with its two lowest bits clear. A trait of ours works it out once
// and keeps it, since its unit never changes; so each unit of a tree is hashed once, however many
// of the levels above it hash their traits.
UnitHash HashTrait(const View::Trait& trait);

}  // namespace Por::Util
