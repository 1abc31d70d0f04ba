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
// Add drops a trait only for a namesake whose unit is equal to its own. Units are not totally
// ordered: of two unequal namesakes, neither may go first. The newer one then goes after, and
// traits added in the order that Enumerate gives keep that order. Each search is a binary one, so
// where such namesakes lie between two equal traits, both may stay; no comparison or equality of
// units tells them from one.
class TraitsHolder final : public Construction::Traits {
 public:
  void Enumerate(ItemProcessor<const View::Trait>& processor) const override;
  void Enumerate(const Name& name, ItemProcessor<const View::Trait>& processor) const override;
  void Add(TraitPtr&& trait) override;
  std::uint32_t Remove(const Name& name) override;

  // For a trait that belongs after every other, as those of another of our units come, in their
  // order and without dropped namesakes: the trait is not null and goes last.
  void Append(TraitPtr&& trait);
  std::span<const TraitPtr> All() const;

 private:
  // Most units have no traits, and pay only for this null pointer.
  std::unique_ptr<std::vector<TraitPtr>> traits_;
};

}  // namespace Por
