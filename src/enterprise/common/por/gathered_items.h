#pragma once

#include <cstddef>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/unit.h"

namespace Por::Util {

// The properties and traits that a builder has made for units of ours, gathered so that each unit
// has them ordered once, when no more can come for it.
//
// An item that comes in order goes to its unit at once, as the items of blobs and copies do. Once
// one does not, the unit's further items wait here until Complete(), since inserting each would
// cost time linear in those already there, also where a unit is entered again and again. A
// property waits in a tree by name, so that the builder finds it when its name comes again.
//
// Units of another module take each item at once, through their interfaces. Nothing here owns a
// unit: a unit with items waiting must outlive them, or have them discarded first.
class GatheredItems : Common::NonCopyable {
 public:
  // Counts the units that have items waiting, so that those from now on can be told apart.
  std::size_t Mark() const { return waiting_.size(); }

  // The property `name` that waits for `composite`, or null.
  Construction::Property* Find(const Construction::Unit& composite, const Name& name);

  // Hands the item to `parent`, or keeps it for later. A property replaces one of the same name,
  // also one that waits. Throws what the parent's interface throws.
  void Put(Construction::Unit& parent, PropertyPtr property);
  void Put(Construction::Unit& parent, TraitPtr trait);

  // Hands `unit` the items that wait for it.
  void Complete(const Construction::Unit& unit);
  // The same for each unit that began to wait since `mark`.
  void CompleteSince(std::size_t mark);
  // Destroys the items of each unit that began to wait since `mark`, for units that are gone.
  void DiscardSince(std::size_t mark);

 private:
  struct NameOrder {
    using is_transparent = void;
    bool operator()(const PropertyPtr& a, const PropertyPtr& b) const {
      return a->Name() < b->Name();
    }
    bool operator()(const PropertyPtr& a, const Name& b) const { return a->Name() < b; }
    bool operator()(const Name& a, const PropertyPtr& b) const { return a < b->Name(); }
  };

  // What waits for one unit: the properties by name, the traits in the order they came.
  struct Waiting {
    Construction::Unit* unit;  // Null once its items are handed over.
    std::set<PropertyPtr, NameOrder> properties;
    std::vector<TraitPtr> traits;
  };

  Waiting* Find(const Construction::Unit& unit);
  Waiting& Wait(Construction::Unit& unit);
  void Complete(Waiting& waiting);

  std::vector<Waiting> waiting_;  // In the order the units began to wait.
  std::unordered_map<const Construction::Unit*, std::size_t> index_;  // Into `waiting_`.
};

}  // namespace Por::Util
