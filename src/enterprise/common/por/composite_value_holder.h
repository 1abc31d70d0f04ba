#pragma once

#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "enterprise/common/por/unit.h"

namespace Por {

// The in-memory composite. Its properties are sorted by name.
class CompositeValueHolder final : public Construction::CompositeValue {
 public:
  using Reader = ItemProcessor<const View::Property>;
  using Writer = ItemProcessor<Modification::Property>;
  using Builder = ItemProcessor<Construction::Property>;

  void Enumerate(Reader& processor) const override { ProcessAll(processor); }
  bool Find(const Name& name, Reader& processor) const override { return Process(name, processor); }
  ItemRange<const View::Property> Items() const override;

  void Enumerate(Writer& processor) override { ProcessAll(processor); }
  bool Find(const Name& name, Writer& processor) override { return Process(name, processor); }

  void Enumerate(Builder& processor) override { ProcessAll(processor); }
  bool Find(const Name& name, Builder& processor) override { return Process(name, processor); }
  void Set(PropertyPtr&& property) override;
  void Remove(const Name& name) override;
  ItemRange<Construction::Property> Items() override;

  // For a property that belongs after every other, as those of one of our composites come: the
  // property is not null and its name is above the others'.
  void Append(PropertyPtr&& property) { properties_.push_back(std::move(property)); }
  std::span<const PropertyPtr> All() const { return {properties_.data(), properties_.size()}; }

  // Set(), where that moves no property here: replaces the property of the same name, or appends
  // after the last name. Otherwise leaves `property`, which must not be null, and returns false.
  bool TrySet(PropertyPtr& property);

  // Adds `properties`, sorted by name, none of them null and none of their names here yet. The
  // time is linear.
  void Merge(std::vector<PropertyPtr>&& properties);

 private:
  // Most composites need no block of their own, which is much of what copying a tree costs.
  using Properties = boost::container::small_vector<PropertyPtr, 7>;

  template <class Property>
  class IteratorState;

  // Where a name is, or where it belongs.
  struct Place {
    std::ptrdiff_t index;
    bool found;
  };

  Place Locate(const Name& name) const;

  bool Process(const Name& name, auto& processor) const {
    const Place place = Locate(name);
    if (place.found) processor.Process(*properties_[place.index]);
    return place.found;
  }

  void ProcessAll(auto& processor) const {
    for (const PropertyPtr& property : properties_) {
      if (processor.Process(*property)) return;
    }
  }

  Properties properties_;
};

}  // namespace Por
