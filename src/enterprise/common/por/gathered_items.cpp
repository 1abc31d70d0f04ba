/*
 * Passes each new item to its parent or to a Waiting entry, whose contents are later merged into
 * the unit in one go. The entries in `waiting_` and the positions in `index_` must stay in step.
 * An entry is therefore never erased from the middle: completing one only empties it, and entries
 * leave from the tail, back to a mark. Marks must be used up in nested order, since one beyond the
 * current size is invalid.
 */
#include "enterprise/common/por/gathered_items.h"

#include <utility>

#include "enterprise/common/por/composite_value_holder.h"
#include "enterprise/common/por/ours.h"
#include "enterprise/common/por/traits_holder.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/visitors.h"

namespace Por::Util {
namespace {

// Null when the unit is no composite, or when its composite is not ours.
CompositeValueHolder* OurComposite(Construction::Unit& unit) {
  CompositeValueHolder* ours = nullptr;
  Construction::Visit(unit, Overloaded{[&](Construction::CompositeValue& composite) {
                                         ours =
                                             Por::Detail::AsOurs<CompositeValueHolder>(composite);
                                       },
                                       [](auto&) {}});
  return ours;
}

TraitsHolder* OurTraits(Construction::Unit& unit) {
  return Por::Detail::AsOurs<TraitsHolder>(unit.Traits());
}

}  // namespace

Construction::Property* GatheredItems::Find(const Construction::Unit& composite, const Name& name) {
  Waiting* waiting = Find(composite);
  if (!waiting) return nullptr;
  const auto property = waiting->properties.find(name);
  return property == waiting->properties.end() ? nullptr : property->get();
}

void GatheredItems::Put(Construction::Unit& parent, PropertyPtr property) {
  CompositeValueHolder* composite = property ? OurComposite(parent) : nullptr;
  if (!composite) return AddProperty(parent, std::move(property));

  if (Waiting* waiting = Find(parent)) {
    std::set<PropertyPtr, NameOrder>& properties = waiting->properties;
    if (const auto namesake = properties.find(property->Name()); namesake != properties.end()) {
      // Elements of a set are const, so the node is taken out, given the new property and put
      // back. The name is the same, so the order holds and nothing is allocated.
      auto node = properties.extract(namesake);
      node.value() = std::move(property);
      properties.insert(std::move(node));
      return;
    }
  }
  // When TrySet() declines, `property` must still hold its item, because the next line stores it.
  if (composite->TrySet(property)) return;
  Wait(parent).properties.insert(std::move(property));
}

void GatheredItems::Put(Construction::Unit& parent, TraitPtr trait) {
  TraitsHolder* traits = trait ? OurTraits(parent) : nullptr;
  if (!traits) return parent.Traits().Add(std::move(trait));

  // Namesakes that wait must all be ordered together, the first to come first.
  Waiting* waiting = Find(parent);
  if ((!waiting || waiting->traits.empty()) && traits->TryAppend(trait)) return;
  (waiting ? *waiting : Wait(parent)).traits.push_back(std::move(trait));
}

void GatheredItems::Complete(const Construction::Unit& unit) {
  if (Waiting* waiting = Find(unit)) Complete(*waiting);
}

void GatheredItems::CompleteSince(std::size_t mark) {
  for (std::size_t i = mark; i < waiting_.size(); ++i) Complete(waiting_[i]);
  waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(mark), waiting_.end());
}

void GatheredItems::DiscardSince(std::size_t mark) {
  for (std::size_t i = mark; i < waiting_.size(); ++i) {
    // The pointer serves only as a key, so the unit may already be destroyed. A leftover key could
    // match a new unit at the same address. Completed entries have a null unit and no key left.
    if (waiting_[i].unit) index_.erase(waiting_[i].unit);
  }
  waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(mark), waiting_.end());
}

// The result is good only until `waiting_` next grows or shrinks.
GatheredItems::Waiting* GatheredItems::Find(const Construction::Unit& unit) {
  if (index_.empty()) return nullptr;
  const auto place = index_.find(&unit);
  return place == index_.end() ? nullptr : &waiting_[place->second];
}

GatheredItems::Waiting& GatheredItems::Wait(Construction::Unit& unit) {
  if (Waiting* waiting = Find(unit)) return *waiting;
  waiting_.push_back({&unit, {}, {}});
  try {
    index_.emplace(&unit, waiting_.size() - 1);
  } catch (...) {
    // Without its key the entry could never be found, so it is taken back before the exception
    // goes on.
    waiting_.pop_back();
    throw;
  }
  return waiting_.back();
}

void GatheredItems::Complete(Waiting& waiting) {
  // Detached before anything is merged, so completing the entry again does nothing, and items that
  // come later for the unit start a new entry.
  Construction::Unit* const unit = std::exchange(waiting.unit, nullptr);
  if (!unit) return;
  index_.erase(unit);
  if (!waiting.properties.empty()) {
    std::vector<PropertyPtr> properties;
    properties.reserve(waiting.properties.size());
    // Taking the first node each time yields the properties in ascending order of name.
    while (!waiting.properties.empty()) {
      properties.push_back(
          std::move(waiting.properties.extract(waiting.properties.begin()).value()));
    }
    // Not null here, since Put() lets a property wait only for a composite of ours.
    OurComposite(*unit)->Merge(std::move(properties));
  }
  if (!waiting.traits.empty()) OurTraits(*unit)->Merge(std::move(waiting.traits));
}

}  // namespace Por::Util
