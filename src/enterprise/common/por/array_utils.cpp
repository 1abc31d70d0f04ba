#include "enterprise/common/por/array_utils.h"

#include <utility>

#include "enterprise/common/por/equal.h"
#include "enterprise/common/por/visitors.h"

namespace Por {
namespace {

template <class Visitor, class Array>
struct ArrayReader final : Visitor {
  explicit ArrayReader(std::uint64_t index) : index(index) {}

  void Visit(Array& array) override { array.At(index, resolver); }

  std::uint64_t index;
  ItemResolver<ItemOf<Array>> resolver;
};

struct ArrayMeter final : View::NullVisitor {
  void Visit(const View::ArrayValue& array) override { size = array.Size(); }

  std::uint64_t size = 0;
};

struct AddConstructionUnit final : Construction::NullVisitor {
  explicit AddConstructionUnit(UnitPtr element) : element(std::move(element)) {}

  void Visit(Construction::ArrayValue& array) override { array.PushBack(std::move(element)); }

  UnitPtr element;
};

struct ForEachArrayElementVisitor final : View::ArrayVisitor {
  explicit ForEachArrayElementVisitor(ItemProcessor<const View::Unit>& processor)
      : processor(processor) {}

  void Visit(const View::ArrayValue& array) override { array.Enumerate(processor); }

  ItemProcessor<const View::Unit>& processor;
};

using UnitEquality = bool (*)(const View::Unit&, const View::Unit&);

struct EqualUnitFinder {
  bool operator()(const View::Unit& element) const { return equal(element, value); }

  const View::Unit& value;
  UnitEquality equal;
};

struct ArrayInclusionChecker final : View::NullVisitor {
  ArrayInclusionChecker(const View::Unit& value, UnitEquality equal) : finder{value, equal} {}

  void Visit(const View::ArrayValue& array) override { found = AnyOf(array, finder); }

  EqualUnitFinder finder;
  bool found = false;
};

}  // namespace

std::uint64_t GetArraySize(const View::Unit& array) {
  ArrayMeter meter;
  array.Accept(meter);
  return meter.size;
}

const View::Unit* GetArrayElement(const View::Unit& array, std::uint64_t index) {
  ArrayReader<View::NullVisitor, const View::ArrayValue> reader(index);
  array.Accept(reader);
  return reader.resolver.Result();
}

Construction::Unit* GetArrayElement(Construction::Unit& array, std::uint64_t index) {
  ArrayReader<Construction::NullVisitor, Construction::ArrayValue> reader(index);
  array.Accept(reader);
  return reader.resolver.Result();
}

void AppendArrayElement(Construction::Unit& array, UnitPtr element) {
  AddConstructionUnit visitor(std::move(element));
  array.Accept(visitor);
}

bool ArrayContainsUnit(const View::Unit& array, const View::Unit& value) {
  ArrayInclusionChecker checker(value, Util::UnitsEqual);
  array.Accept(checker);
  return checker.found;
}

bool ArrayContainsValue(const View::Unit& array, const View::Unit& value) {
  ArrayInclusionChecker checker(value, Util::ValuesEqual);
  array.Accept(checker);
  return checker.found;
}

void ForEachArrayElement(const View::Unit& array, ItemProcessor<const View::Unit>& processor) {
  ForEachArrayElementVisitor visitor(processor);
  array.Accept(visitor);
}

}  // namespace Por
