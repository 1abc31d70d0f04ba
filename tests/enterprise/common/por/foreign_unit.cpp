#include "foreign_unit.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <type_traits>

#include "enterprise/common/por/copy.h"
#include "support/errors.h"

namespace Testing::Foreign {
namespace {

using Por::ItemProcessor;
namespace View = Por::View;

// Properties or traits.
template <class Interface>
class NamedItems {
 public:
  explicit NamedItems(const NamedTrees& trees) {
    for (const auto& [name, tree] : trees) items_.emplace_back(name, tree);
  }

  // Those of `name`, or all for null. Answers whether there was any.
  bool Process(const Por::Name* name, ItemProcessor<const Interface>& processor) const {
    bool any = false;
    for (const Item& item : items_) {
      if (name && *name != item.name) continue;
      any = true;
      if (processor.Process(item)) break;
    }
    return any;
  }

 private:
  struct Item final : Interface {
    Item(const std::string& name, Tree tree) : name(name), tree(std::move(tree)) {}
    const Por::Name& Name() const override { return name; }
    const View::Unit& Unit() const override { return *tree; }

    Por::Name name;
    Tree tree;
  };

  std::deque<Item> items_;
};

struct TraitList final : View::Traits {
  explicit TraitList(const NamedTrees& trees) : items(trees) {}
  void Enumerate(ItemProcessor<Item>& to) const override { items.Process(nullptr, to); }
  void Enumerate(const Por::Name& name, ItemProcessor<Item>& to) const override {
    items.Process(&name, to);
  }

  NamedItems<View::Trait> items;
};

struct PropertyList final : View::CompositeValue {
  PropertyList(const NamedTrees& trees, bool finds_twins)
      : items(trees), twins(trees), finds_twins(finds_twins) {}
  void Enumerate(ItemProcessor<Item>& to) const override { items.Process(nullptr, to); }
  bool Find(const Por::Name& name, ItemProcessor<Item>& to) const override {
    return (finds_twins ? twins : items).Process(&name, to);
  }
  Por::ItemRange<Item> Items() const override { throw std::logic_error("no operation needs it"); }

  NamedItems<View::Property> items;
  NamedItems<View::Property> twins;  // Other objects, with the same names and units.
  bool finds_twins;
};

struct ElementList final : View::ArrayValue {
  explicit ElementList(std::vector<Tree> trees) : items(std::move(trees)) {}
  bool Empty() const override { return items.empty(); }
  std::uint64_t Size() const override { return items.size(); }
  void Front(ItemProcessor<Item>& to) const override { At(0, to); }
  void Back(ItemProcessor<Item>& to) const override { At(Size() - 1, to); }
  void At(std::uint64_t i, ItemProcessor<Item>& to) const override { to.Process(*items.at(i)); }
  void Enumerate(ItemProcessor<Item>& to) const override {
    for (const Tree& item : items) {
      if (to.Process(*item)) break;
    }
  }

  std::vector<Tree> items;
};

template <class T>
T SampleValue(std::uint8_t n) {
  if constexpr (std::is_arithmetic_v<T>) {
    return static_cast<T>(static_cast<std::int64_t>(n) * 0x0102030405060708 - 1);
  } else if constexpr (std::is_same_v<T, Common::Guid>) {
    return {n, 2, 3, {4, 5, 6, 7, 8, 9, 10, n}};
  } else if constexpr (std::is_same_v<T, Common::Error>) {
    return MakeError(n).SetSubError(MakeError(n / 2));
  } else {
    return T(n, static_cast<typename T::value_type>(0x20AC));
  }
}

}  // namespace

Tree With(Tree tree, const NamedTrees& traits) {
  tree->traits = std::make_unique<TraitList>(traits);
  return tree;
}

Tree Nil() { return Holding(std::make_shared<View::NilValue>()); }

Tree Array(std::vector<Tree> elements) {
  return Holding(std::make_shared<ElementList>(std::move(elements)));
}

Tree Composite(const NamedTrees& properties) {
  return Holding(std::make_shared<PropertyList>(properties, false));
}

Tree CompositeFindingTwins(const NamedTrees& properties) {
  return Holding(std::make_shared<PropertyList>(properties, true));
}

Tree RandomTree(std::mt19937& random, int depth) {
  std::vector<std::string> names = {"a", "B", "a name \u20AC too long to be stored inline"};
  const auto count = [&] { return depth == 0 ? 0 : random() % (names.size() + 1); };
  const auto child = [&] { return RandomTree(random, depth - 1); };

  Tree tree = Nil();
  const auto kind = static_cast<Por::ValueKind>(random() % 2 ? random() % 15 : 15 + random() % 2);
  if (kind == Por::ValueKind::Array) {
    std::vector<Tree> elements(count());
    std::generate(elements.begin(), elements.end(), child);
    tree = Array(elements);
  } else if (kind == Por::ValueKind::Composite) {
    std::shuffle(names.begin(), names.end(), random);
    NamedTrees properties;
    for (auto left = count(); left != 0; --left) properties.emplace_back(names[left - 1], child());
    tree = Composite(properties);
  }
  Por::WithDataType(
      kind, [&]<class T>(std::type_identity<T>) { tree = Of(SampleValue<T>(random() % 3)); });

  NamedTrees traits(count());
  for (auto& trait : traits) trait = {names[random() % names.size()], child()};
  return With(tree, traits);
}

Por::UnitPtr InMemory(const Tree& tree) {
  return Por::Util::CopyUnit(*tree, Por::GetDefaultUnitFactory());
}

}  // namespace Testing::Foreign
