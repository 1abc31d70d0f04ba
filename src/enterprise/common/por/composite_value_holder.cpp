#include "enterprise/common/por/composite_value_holder.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include "core/common/messages.h"
#include "enterprise/common/por/errors.h"

namespace Por {
namespace {

constexpr Common::SourceFile kSource{"enterprise/common/por/composite_value_holder"};

}  // namespace

template <class Property>
class CompositeValueHolder::IteratorState final : public ItemRange<Property>::State {
 public:
  explicit IteratorState(const Properties& properties) : properties_(properties) {}

  Property& Current() const override { return *properties_[position_]; }
  bool HasCurrent() const override { return position_ < properties_.size(); }

  void Advance() override {
    if (HasCurrent()) ++position_;
  }

 private:
  std::size_t position_ = 0;
  const Properties& properties_;
};

ItemRange<const View::Property> CompositeValueHolder::Items() const {
  return ItemRange<ConstItem>(std::make_shared<IteratorState<ConstItem>>(properties_));
}

ItemRange<Construction::Property> CompositeValueHolder::Items() {
  return ItemRange<Item>(std::make_shared<IteratorState<Item>>(properties_));
}

void CompositeValueHolder::Set(PropertyPtr&& property) {
  if (!property) throw ModuleError(Errors::NullUnit, Messages::NullUnit, kSource.At("Set", 104));

  const Place place = Locate(property->Name());
  if (place.found) {
    properties_[place.index] = std::move(property);
    return;
  }
  properties_.insert(properties_.begin() + place.index, std::move(property));
}

bool CompositeValueHolder::TrySet(PropertyPtr& property) {
  const Place place = Locate(property->Name());
  if (place.found) {
    properties_[place.index] = std::move(property);
    return true;
  }
  if (place.index != std::ssize(properties_)) return false;
  properties_.push_back(std::move(property));
  return true;
}

void CompositeValueHolder::Merge(std::vector<PropertyPtr>&& properties) {
  const std::size_t held = properties_.size();
  properties_.insert(properties_.end(), std::make_move_iterator(properties.begin()),
                     std::make_move_iterator(properties.end()));
  properties.clear();
  std::inplace_merge(
      properties_.begin(), properties_.begin() + held, properties_.end(),
      [](const PropertyPtr& a, const PropertyPtr& b) { return a->Name() < b->Name(); });
}

void CompositeValueHolder::Remove(const Name& name) {
  const Place place = Locate(name);
  if (place.found) properties_.erase(properties_.begin() + place.index);
}

CompositeValueHolder::Place CompositeValueHolder::Locate(const Name& name) const {
  // Copies and blobs bring their properties in order, so each new one belongs at the end.
  if (properties_.empty() || properties_.back()->Name() < name) {
    return {std::ssize(properties_), false};
  }
  const auto place = std::partition_point(properties_.begin(), properties_.end(),
                                          [&](const PropertyPtr& p) { return p->Name() < name; });
  return {place - properties_.begin(), (*place)->Name() == name};
}

}  // namespace Por
