#include "enterprise/common/por/traits_holder.h"

#include <algorithm>
#include <utility>

#include "core/common/messages.h"
#include "enterprise/common/por/compare.h"
#include "enterprise/common/por/errors.h"

namespace Por {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/traits_holder"};

struct NameOrder {
  bool operator()(const TraitPtr& a, const Name& b) const { return a->Name() < b; }
  bool operator()(const Name& a, const TraitPtr& b) const { return a < b->Name(); }
};

auto FindNamesakes(std::vector<TraitPtr>& traits, const Name& name) {
  return std::equal_range(traits.begin(), traits.end(), name, NameOrder());
}

bool Precedes(const View::Trait& a, const View::Trait& b) {
  const auto names = a.Name() <=> b.Name();
  return std::is_eq(names) ? Util::UnitLess(a.Unit(), b.Unit()) : std::is_lt(names);
}

}  // namespace

void TraitsHolder::Enumerate(ItemProcessor<const View::Trait>& processor) const {
  if (!traits_) return;
  for (const TraitPtr& trait : *traits_) {
    if (processor.Process(*trait)) return;
  }
}

void TraitsHolder::Enumerate(const Name& name, ItemProcessor<const View::Trait>& processor) const {
  if (!traits_) return;
  for (auto [trait, end] = FindNamesakes(*traits_, name); trait != end; ++trait) {
    if (processor.Process(**trait)) return;
  }
}

void TraitsHolder::Add(TraitPtr&& trait) {
  if (!traits_) traits_ = std::make_unique<std::vector<TraitPtr>>();
  TraitPtr added = std::move(trait);
  if (!added) throw ModuleError(Errors::NullUnit, Messages::NullUnit, kSource.At("Add", 109));

  // Searched by hand: the standard algorithms demand a transitive order, which units do not have.
  auto first = traits_->begin();
  for (auto last = traits_->end(); first != last;) {
    const auto middle = first + (last - first) / 2;
    if (Precedes(**middle, *added)) {
      first = middle + 1;
    } else if (Precedes(*added, **middle)) {
      last = middle;
    } else {
      return;
    }
  }
  traits_->insert(first, std::move(added));
}

std::uint32_t TraitsHolder::Remove(const Name& name) {
  if (!traits_) return 0;
  const auto [first, last] = FindNamesakes(*traits_, name);
  const auto count = static_cast<std::uint32_t>(last - first);
  traits_->erase(first, last);
  return count;
}

}  // namespace Por
