#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "enterprise/common/por/unit.h"

namespace Por {

// The in-memory traits, sorted by name and then by unit. Printing, blobs and comparison all see
// this order. A trait that equals one already there is dropped.
class TraitsHolder final : public Construction::Traits {
 public:
  void Enumerate(ItemProcessor<const View::Trait>& processor) const override;
  void Enumerate(const Name& name, ItemProcessor<const View::Trait>& processor) const override;
  void Add(TraitPtr&& trait) override;
  std::uint32_t Remove(const Name& name) override;

 private:
  // Most units have no traits, and pay only for this null pointer.
  std::unique_ptr<std::vector<TraitPtr>> traits_;
};

}  // namespace Por
