#include "enterprise/common/por/traits_holder.h"

#include <algorithm>
#include <utility>

#include "core/common/messages.h"
#include "enterprise/common/por/compare.h"
#include "enterprise/common/por/equal.h"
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

enum class Place { Before, After, Apart, Same };

// Where `added` goes beside `present`. Apart: unequal, but neither goes first, as a NaN and any
// other double, or composites that differ only by a property with the empty name.
Place PlaceOf(const View::Trait& added, const View::Trait& present) {
  if (Precedes(present, added)) return Place::After;
  if (Precedes(added, present)) return Place::Before;
  return Util::UnitsEqual(present.Unit(), added.Unit()) ? Place::Same : Place::Apart;
}

using Position = std::vector<TraitPtr>::iterator;

// Whether the search meets a trait equal to `added` in [first, last).
bool MeetsEqual(Position first, Position last, const View::Trait& added) {
  while (first != last) {
    const auto probe = first + (last - first) / 2;
    switch (PlaceOf(added, **probe)) {
      case Place::Before:
        last = probe;
        break;
      case Place::After:
      case Place::Apart:
        first = probe + 1;
        break;
      case Place::Same:
        return true;
    }
  }
  return false;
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
  // The last trait is probed first, and a trait goes after one that it stands apart from, so no
  // trait goes before its left neighbour, and traits added in the order of Enumerate, as a blob or
  // a copy adds them, are each appended. An equal trait may hide on the left of one that stands
  // apart.
  Position first = traits_->begin();
  Position last = traits_->end();
  for (bool at_end = true; first != last; at_end = false) {
    const auto probe = at_end ? last - 1 : first + (last - first) / 2;
    switch (PlaceOf(*added, **probe)) {
      case Place::Before:
        last = probe;
        break;
      case Place::Apart:
        if (MeetsEqual(first, probe, *added)) return;
        [[fallthrough]];
      case Place::After:
        first = probe + 1;
        break;
      case Place::Same:
        return;
    }
  }
  traits_->insert(first, std::move(added));
}

void TraitsHolder::Append(TraitPtr&& trait) {
  if (!traits_) traits_ = std::make_unique<std::vector<TraitPtr>>();
  traits_->push_back(std::move(trait));
}

std::span<const TraitPtr> TraitsHolder::All() const {
  if (!traits_) return {};
  return *traits_;
}

std::uint32_t TraitsHolder::Remove(const Name& name) {
  if (!traits_) return 0;
  const auto [first, last] = FindNamesakes(*traits_, name);
  const auto count = static_cast<std::uint32_t>(last - first);
  traits_->erase(first, last);
  return count;
}

}  // namespace Por
