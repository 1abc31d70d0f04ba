#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "enterprise/common/por/unit.h"

namespace Por {

// The in-memory traits, sorted by name and then by unit. Printing, blobs and comparison all see
// this order.
//
// Units are not totally ordered: of two unequal namesakes, neither may go first, as a NaN and any
// other double, or {} and {"": 1}, and three composites can each go before the next. Merge() puts
// such namesakes in one order whatever order they came in. Add() places one trait by binary
// search, so where such namesakes lie between two equal traits, both may stay, and their place
// depends on what is here already.
class TraitsHolder final : public Construction::Traits {
 public:
  void Enumerate(ItemProcessor<const View::Trait>& processor) const override;
  void Enumerate(const Name& name, ItemProcessor<const View::Trait>& processor) const override;

  // Drops `trait` when it finds a namesake with an equal unit. It costs a binary search by unit
  // comparisons and a move of the traits after its place; traits that come in the order of
  // Enumerate() are appended.
  void Add(TraitPtr&& trait) override;
  std::uint32_t Remove(const Name& name) override;

  // For a trait that belongs after every other, as those of another of our units come, in their
  // order and without dropped namesakes: the trait is not null and goes last.
  void Append(TraitPtr&& trait);
  std::span<const TraitPtr> All() const;

  // Appends and takes `trait`, which must not be null, when it goes after every trait here as
  // Merge() would place it: its name comes after every name here, or it is a namesake of the last
  // and their values alone put it after that one. Otherwise leaves it and returns false. A builder
  // that reads namesakes in order so makes one comparison for each.
  bool TryAppend(TraitPtr& trait);

  // Where namesakes that no order separates go: as a hash of each unit has them, so that they do
  // not depend on the order they came in, or as they came, so that a copy of traits that are in
  // order already keeps theirs.
  enum class Apart { ByHash, AsTheyCame };

  // Adds `traits`, none of them null, which came in this order after those here, keeping the first
  // of namesakes with equal units. Namesakes go in the order of their units where it holds, and
  // otherwise as `apart` says. The time is n log n comparisons of namesakes' units, whatever units
  // they hold, and one comparison each for namesakes that come in order as TryAppend() takes them.
  // A unit deeper than kMaxUnitDepth throws Errors::TypeMismatch and leaves this collection empty.
  void Merge(std::vector<TraitPtr>&& traits, Apart apart = Apart::ByHash);

 private:
  // Most units have no traits, and pay only for this null pointer.
  std::unique_ptr<std::vector<TraitPtr>> traits_;
};

}  // namespace Por
