#include "enterprise/common/por/traits_holder.h"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "core/common/messages.h"
#include "enterprise/common/por/compare.h"
#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/errors.h"
#include "enterprise/common/por/unit_hash.h"
#include "enterprise/common/por/value_access.h"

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

bool ByName(const TraitPtr& a, const TraitPtr& b) { return a->Name() < b->Name(); }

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

// A merge sort by hand: it makes n log n comparisons also where `precedes` is no order. A merge
// takes from the right only what goes before the left, so as long as no two elements each go
// before the other, none goes before its left neighbour in the result. Add() then appends them
// again in this order, as a copy adds them.
template <class Precedes>
void MergeSort(std::vector<TraitPtr>& items, Precedes precedes) {
  std::vector<TraitPtr> merged(items.size());
  for (std::size_t width = 1; width < items.size(); width *= 2) {
    for (std::size_t first = 0; first < items.size(); first += 2 * width) {
      const std::size_t middle = std::min(first + width, items.size());
      const std::size_t last = std::min(middle + width, items.size());
      std::size_t left = first;
      std::size_t right = middle;
      for (std::size_t out = first; out < last; ++out) {
        const bool take_right =
            left == middle || (right < last && precedes(*items[right], *items[left]));
        merged[out] = std::move(items[take_right ? right++ : left++]);
      }
    }
    items.swap(merged);
  }
}

// Whether the values alone put `a` before `b`, in an order that is total over what they hold: nil,
// or data of the kinds from Boolean to String, and no NaN, which goes before nothing. Namesakes
// whose values rise so, one after the other, are in their order whatever their traits, none equals
// another, and any order of arrival would end in this one.
bool ValuesRise(const View::Unit& a, const View::Unit& b) {
  const auto plain = [](const View::Unit& unit) {
    return Util::GetValueKind(unit) < ValueKind::Error;
  };
  return plain(a) && plain(b) && Util::CompareValues(a, b) < 0;
}

bool InOrder(const std::vector<TraitPtr>& namesakes) {
  return std::adjacent_find(namesakes.begin(), namesakes.end(),
                            [](const TraitPtr& a, const TraitPtr& b) {
                              return !ValuesRise(a->Unit(), b->Unit());
                            }) == namesakes.end();
}

// Namesakes, given in the order they came, in the order of their units where it holds. Equal units
// share a key, and the first to come is kept: the key groups them and decides nothing else. With
// ByHash the sort starts from the order hash, so that ties and cycles fall out alike whatever the
// order of arrival, and alike in every process; with AsTheyCame it starts from the arrival order,
// which namesakes that are in order already keep.
std::vector<TraitPtr> OrderNamesakes(std::vector<TraitPtr>&& namesakes, TraitsHolder::Apart apart) {
  if (InOrder(namesakes)) return std::move(namesakes);

  struct Arrival {
    Util::UnitHash hash;
    std::size_t index;
  };
  std::vector<Arrival> arrivals;
  arrivals.reserve(namesakes.size());
  for (const TraitPtr& trait : namesakes) {
    arrivals.push_back({Util::HashTrait(*trait), arrivals.size()});
  }
  std::ranges::sort(arrivals, {}, [](const Arrival& a) { return std::pair(a.hash.key, a.index); });

  std::vector<Arrival> kept;
  kept.reserve(namesakes.size());
  std::size_t first_of_key = 0;  // Into `kept`: those that others of the current key may equal.
  for (auto arrival = arrivals.begin(); arrival != arrivals.end(); ++arrival) {
    if (arrival == arrivals.begin() || arrival[-1].hash.key != arrival->hash.key) {
      first_of_key = kept.size();
    }
    const View::Unit& unit = namesakes[arrival->index]->Unit();
    const auto equal = [&](const Arrival& other) {
      return Util::UnitsEqual(namesakes[other.index]->Unit(), unit);
    };
    if (std::any_of(kept.begin() + static_cast<std::ptrdiff_t>(first_of_key), kept.end(), equal)) {
      continue;
    }
    kept.push_back(*arrival);
  }
  if (apart == TraitsHolder::Apart::ByHash) {
    std::ranges::sort(kept, {}, [](const Arrival& a) { return std::pair(a.hash.order, a.index); });
  } else {
    std::ranges::sort(kept, {}, &Arrival::index);
  }

  std::vector<TraitPtr> ordered;
  ordered.reserve(kept.size());
  for (const Arrival& arrival : kept) ordered.push_back(std::move(namesakes[arrival.index]));
  MergeSort(ordered, Precedes);
  return ordered;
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

bool TraitsHolder::TryAppend(TraitPtr& trait) {
  if (traits_ && !traits_->empty()) {
    const View::Trait& last = *traits_->back();
    const auto names = last.Name() <=> trait->Name();
    if (std::is_gt(names)) return false;
    if (std::is_eq(names) && !ValuesRise(last.Unit(), trait->Unit())) return false;
  }
  Append(std::move(trait));
  return true;
}

void TraitsHolder::Merge(std::vector<TraitPtr>&& traits, Apart apart) {
  if (traits.empty()) return;
  if (!traits_) traits_ = std::make_unique<std::vector<TraitPtr>>();
  std::vector<TraitPtr> held;
  held.swap(*traits_);  // Should a comparison fail, this collection is left empty, not torn.
  std::ranges::stable_sort(traits, ByName);

  std::vector<TraitPtr> merged;
  merged.reserve(held.size() + traits.size());
  auto old = held.begin();
  for (auto added = traits.begin(); added != traits.end();) {
    const Name& name = (*added)->Name();
    for (; old != held.end() && (*old)->Name() < name; ++old) merged.push_back(std::move(*old));
    std::vector<TraitPtr> namesakes;
    for (; old != held.end() && (*old)->Name() == name; ++old) namesakes.push_back(std::move(*old));
    for (; added != traits.end() && (*added)->Name() == name; ++added) {
      namesakes.push_back(std::move(*added));
    }
    if (namesakes.size() > 1) namesakes = OrderNamesakes(std::move(namesakes), apart);
    std::ranges::move(namesakes, std::back_inserter(merged));
  }
  std::ranges::move(old, held.end(), std::back_inserter(merged));
  traits.clear();
  traits_->swap(merged);
}

std::uint32_t TraitsHolder::Remove(const Name& name) {
  if (!traits_) return 0;
  const auto [first, last] = FindNamesakes(*traits_, name);
  const auto count = static_cast<std::uint32_t>(last - first);
  traits_->erase(first, last);
  return count;
}

}  // namespace Por
