#pragma once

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

// The hashes of units met as traits, or as the root, whose trees were not small, for hashing many
// units that share subtrees. The units must stay where they are, unchanged, while it is in use.
using UnitHashCache = std::unordered_map<const View::Unit*, UnitHash>;

// Linear in the size of the tree, except that a unit's traits, and the properties of another
// module's composite, are sorted by their hashes. A unit deeper than kMaxUnitDepth throws
// Errors::TypeMismatch, unless `cache` has its hash already.
//
// Equal units hash alike, however they are seen: the properties and traits count as sets, and zeros
// of either sign alike.
UnitHash HashUnit(const View::Unit& unit, UnitHashCache* cache = nullptr);

// The hashes of the trait's unit, with their lowest bits clear. A trait of ours works them out
// once and keeps them, since its unit never changes; so each unit of a tree is hashed once, however
// many of the levels above it hash their traits.
UnitHash HashTrait(const View::Trait& trait);

// Lets `copy`, a new trait whose unit will be a copy of that of `source`, keep what `source` knows
// of its hashes: all of it, but for the key of a unit that holds a NaN, which is another unit's.
void KeepHashes(const View::Trait& source, const Por::Detail::KnownHash& copy);

}  // namespace Por::Util
