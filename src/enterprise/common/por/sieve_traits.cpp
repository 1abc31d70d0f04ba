#include "enterprise/common/por/sieve_traits.h"

namespace Por::View {
namespace {

struct FilteringTraitProcessor final : ItemProcessor<const Trait> {
  FilteringTraitProcessor(bool exclude, const Name& name, ItemProcessor<const Trait>& next)
      : exclude(exclude), name(name), next(next) {}

  bool Process(const Trait& trait) override {
    const bool passes = (trait.Name() == name) != exclude;
    return passes && next.Process(trait);
  }

  bool exclude;
  const Name& name;
  ItemProcessor<const Trait>& next;
};

}  // namespace

void SieveTraits::Enumerate(ItemProcessor<const Trait>& processor) const {
  FilteringTraitProcessor filter(exclude_, name_, processor);
  wrapped_->Enumerate(filter);
}

void SieveTraits::Enumerate(const Name& name, ItemProcessor<const Trait>& processor) const {
  FilteringTraitProcessor filter(exclude_, name_, processor);
  wrapped_->Enumerate(name, filter);
}

}  // namespace Por::View
