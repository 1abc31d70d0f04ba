#pragma once

#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <span>
#include <utility>

#include "enterprise/common/por/unit.h"

namespace Por {

// The in-memory array. An operation that fails leaves it as it was.
class ArrayValueHolder final : public Construction::ArrayValue {
 public:
  using Reader = ItemProcessor<const View::Unit>;
  using Writer = ItemProcessor<Modification::Unit>;
  using Builder = ItemProcessor<Construction::Unit>;

  bool Empty() const override { return elements_.empty(); }
  std::uint64_t Size() const override { return elements_.size(); }
  void Front(Reader& processor) const override { At(0, processor); }
  void Back(Reader& processor) const override { At(Size() - 1, processor); }
  void At(std::uint64_t index, Reader& processor) const override { processor.Process(Get(index)); }
  void Enumerate(Reader& processor) const override { ProcessAll(processor); }

  void Clear() override { elements_.clear(); }
  void Insert(std::uint64_t index, const View::Unit& unit) override;
  void Erase(std::uint64_t index) override;
  void Front(Writer& processor) override { At(0, processor); }
  void Back(Writer& processor) override { At(Size() - 1, processor); }
  void PushBack(const View::Unit& unit) override { Insert(Size(), unit); }
  void PushFront(const View::Unit& unit) override { Insert(0, unit); }
  void PopBack() override;
  void PopFront() override;
  void At(std::uint64_t index, Writer& processor) override { processor.Process(Get(index)); }
  void Enumerate(Writer& processor) override { ProcessAll(processor); }

  void Insert(std::uint64_t index, UnitPtr&& unit) override;
  void Front(Builder& processor) override { At(0, processor); }
  void Back(Builder& processor) override { At(Size() - 1, processor); }
  void PushBack(UnitPtr&& unit) override { Insert(Size(), std::move(unit)); }
  void PushFront(UnitPtr&& unit) override { Insert(0, std::move(unit)); }
  void At(std::uint64_t index, Builder& processor) override { processor.Process(Get(index)); }
  void Enumerate(Builder& processor) override { ProcessAll(processor); }

  void Reserve(std::uint64_t size) { elements_.reserve(size); }
  std::span<const UnitPtr> Elements() const { return {elements_.data(), elements_.size()}; }

 private:
  // Checks the index. That covers Back() of an empty array too, whose index wraps around.
  Construction::Unit& Get(std::uint64_t index) const;

  void ProcessAll(auto& processor) const {
    for (const UnitPtr& element : elements_) {
      if (processor.Process(*element)) return;
    }
  }

  // A short array needs no block of its own, which is much of what copying a tree costs.
  boost::container::small_vector<UnitPtr, 3> elements_;
};

}  // namespace Por
