#include "enterprise/common/por/traits_holder.h"

#include <algorithm>
#include <utility>

#include "core/common/messages.h"
#include "enterprise/common/por/compare.h"
#include "enterprise/common/por/errors.h"

namespace Por {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/traits_holder"};

struct TraitOrder {
  bool operator()(const TraitPtr& a, const Name& b) const { return a->Name() < b; }
  bool operator()(const Name& a, const TraitPtr& b) const { return a < b->Name(); }

  bool operator()(const TraitPtr& a, const TraitPtr& b) const {
    const auto names = a->Name() <=> b->Name();
    return std::is_eq(names) ? Util::UnitLess(a->Unit(), b->Unit()) : std::is_lt(names);
  }
};

auto EqualRange(std::vector<TraitPtr>& traits, const auto& key) {
  return std::equal_range(traits.begin(), traits.end(), key, TraitOrder());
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
  for (auto [trait, end] = EqualRange(*traits_, name); trait != end; ++trait) {
    if (processor.Process(**trait)) return;
  }
}

void TraitsHolder::Add(TraitPtr&& trait) {
  if (!traits_) traits_ = std::make_unique<std::vector<TraitPtr>>();
  TraitPtr added = std::move(trait);
  if (!added) throw ModuleError(Errors::NullUnit, Messages::NullUnit, kSource.At("Add", 109));

  const auto [first, last] = EqualRange(*traits_, added);
  if (first == last) traits_->insert(first, std::move(added));
}

std::uint32_t TraitsHolder::Remove(const Name& name) {
  if (!traits_) return 0;
  const auto [first, last] = EqualRange(*traits_, name);
  const auto count = static_cast<std::uint32_t>(last - first);
  traits_->erase(first, last);
  return count;
}

}  // namespace Por
