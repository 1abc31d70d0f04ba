#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/name.h"

// How arrays, composites and trait collections hand out their items.
namespace Por {

template <class Item>
class ItemProcessor : Common::NonCopyable {
 public:
  virtual ~ItemProcessor() = default;

  // True stops the enumeration.
  virtual bool Process(Item& item) = 0;
};

// Keeps the first item that it is handed.
template <class Item>
class ItemResolver final : public ItemProcessor<Item> {
 public:
  bool Process(Item& item) override {
    item_ = &item;
    return true;
  }

  Item* Result() const { return item_; }

 private:
  Item* item_ = nullptr;
};

// A position in a live collection, which must outlive it. Copies share the position.
template <class Item>
class ItemRange {
 public:
  class State : Common::NonCopyable {
   public:
    virtual ~State() = default;
    virtual Item& Current() const = 0;
    virtual void Advance() = 0;
    virtual bool HasCurrent() const = 0;
  };

  explicit ItemRange(std::shared_ptr<State> state) : state_(std::move(state)) {}

  // Only while HasCurrent().
  Item& Current() const { return state_->Current(); }
  void Advance() { state_->Advance(); }
  bool HasCurrent() const { return state_->HasCurrent(); }

 private:
  std::shared_ptr<State> state_;
};

// The items of an array, composite or trait interface: those of its layer, or of the View layer
// when it is const.
template <class Collection>
using ItemOf = std::conditional_t<std::is_const_v<Collection>, typename Collection::ConstItem,
                                  typename Collection::Item>;

namespace Detail {

template <class Item, class Predicate>
class PredicateProcessor final : public ItemProcessor<Item> {
 public:
  explicit PredicateProcessor(Predicate& predicate) : predicate_(predicate) {}

  bool Process(Item& item) override { return found_ = predicate_(item); }
  bool Found() const { return found_; }

 private:
  Predicate& predicate_;
  bool found_ = false;
};

}  // namespace Detail

// Enumerates until `predicate(item)` holds, and answers whether it did. Allocates nothing.
template <class Collection, class Predicate>
bool AnyOf(Collection& collection, Predicate&& predicate) {
  Detail::PredicateProcessor<ItemOf<Collection>, Predicate> processor(predicate);
  collection.Enumerate(processor);
  return processor.Found();
}

// The same over the traits of one name.
template <class Traits, class Predicate>
bool AnyOf(Traits& traits, const Name& name, Predicate&& predicate) {
  Detail::PredicateProcessor<ItemOf<Traits>, Predicate> processor(predicate);
  traits.Enumerate(name, processor);
  return processor.Found();
}

template <class Collection, class Predicate>
bool AllOf(Collection& collection, Predicate&& predicate) {
  return !AnyOf(collection, [&](ItemOf<Collection>& item) { return !predicate(item); });
}

template <class Collection, class Action>
void ForEach(Collection& collection, Action&& action) {
  AnyOf(collection, [&](ItemOf<Collection>& item) {
    action(item);
    return false;
  });
}

}  // namespace Por
