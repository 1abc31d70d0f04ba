#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "enterprise/common/por/unit.h"

// A second implementation of the View interfaces, as another module might have. It keeps properties
// and traits in the order given, repeated traits included, and doubles as a notation for trees:
//
//   With(Composite({{"Count", Of(5u)}}), {{"Is", Text(u"T")}})
namespace Testing::Foreign {

struct Unit;
using Tree = std::shared_ptr<Unit>;
using NamedTrees = std::vector<std::pair<std::string, Tree>>;

struct Unit final : Por::View::Unit {
  void Accept(Por::View::UnitReader& reader) const override { accept(reader); }
  const Por::View::Traits& Traits() const override { return *traits; }

  std::function<void(Por::View::UnitReader&)> accept;
  std::unique_ptr<Por::View::Traits> traits;
};

// Replaces the traits of `tree`.
Tree With(Tree tree, const NamedTrees& traits);

template <class Value>
Tree Holding(std::shared_ptr<Value> value) {
  auto tree = std::make_shared<Unit>();
  tree->accept = [value](Por::View::UnitReader& reader) { reader.Visit(*value); };
  return With(tree, {});
}

template <Por::DataType T>
Tree Of(T data) {
  struct Value final : Por::View::Value<T> {
    Por::Passed<T> Get() const override { return data; }
    T data;
  };
  auto value = std::make_shared<Value>();
  value->data = std::move(data);
  return Holding<Por::View::Value<T>>(value);
}

inline Tree Text(Common::String text) { return Of(std::move(text)); }
Tree Nil();
Tree Array(std::vector<Tree> elements);
Tree Composite(const NamedTrees& properties);
// Its Find() hands out other property objects than Enumerate(), equal and always the same ones.
Tree CompositeFindingTwins(const NamedTrees& properties);

// Any kinds but no NaN, from so few values and names that two trees often agree in part.
Tree RandomTree(std::mt19937& random, int depth);

// The in-memory copy.
Por::UnitPtr InMemory(const Tree& tree);

}  // namespace Testing::Foreign
