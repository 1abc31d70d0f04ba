#pragma once

#include <iterator>
#include <string>
#include <utility>

#include "core/common/non_copyable.h"
#include "core/common/text.h"
#include "enterprise/serialize/category.h"
#include "enterprise/serialize/codec.h"
#include "enterprise/serialize/item_descriptor.h"
#include "enterprise/serialize/serializer.h"

namespace Serialization {

// A position in a container of any type, which must outlive the iterator.
class ContainerIterator : Common::NonCopyable {
 public:
  virtual ~ContainerIterator() = default;

  // Whether there is a current element. The other two operations need one.
  virtual bool HasNext() const = 0;
  virtual void Advance() = 0;
  virtual void WriteCurrent(Serializer& serializer) const = 0;
};

// Offered, by name, by a serializer that has its own form for containers.
class ContainerAwareSerializer {
 public:
  virtual ~ContainerAwareSerializer() = default;

  virtual void WriteContainer(const ItemDescriptor& item, ContainerIterator& elements) = 0;
};

namespace Detail {

template <class It>
class RangeIterator : public ContainerIterator {
 public:
  RangeIterator(It begin, It end) : current_(std::move(begin)), end_(std::move(end)) {}

  bool HasNext() const final { return current_ != end_; }
  void Advance() final { ++current_; }

 protected:
  decltype(auto) Current() const { return *current_; }

 private:
  It current_;
  const It end_;
};

}  // namespace Detail

// Writes each element as "item", without version or meta-information.
template <class It>
class ValueIterator final : public Detail::RangeIterator<It> {
 public:
  using Detail::RangeIterator<It>::RangeIterator;

  void WriteCurrent(Serializer& serializer) const override {
    Codec<std::iter_value_t<It>>::Write(serializer, ItemDescriptor(Category::kItem),
                                        this->Current());
  }
};

// Writes each value of a map as an item named after its key, which is a text.
template <class It>
class MapIterator final : public Detail::RangeIterator<It> {
 public:
  using Detail::RangeIterator<It>::RangeIterator;

  void WriteCurrent(Serializer& serializer) const override {
    using Value = typename std::iter_value_t<It>::second_type;
    const auto& [key, value] = this->Current();
    Codec<Value>::Write(serializer, ItemDescriptor(ItemName(key).c_str()), value);
  }

 private:
  static std::string ItemName(const std::string& key) { return key; }
  static std::string ItemName(const Common::String& key) { return Common::ToUtf8(key); }
};

}  // namespace Serialization
