#include "deep_unit.h"

#include <cstdint>
#include <stdexcept>

namespace Testing::Foreign {
namespace {

namespace View = Por::View;
using Por::ItemProcessor;

using Link = DeepUnit::Link;

// The next level, under a name.
template <class Interface>
struct Named final : Interface {
  const Por::Name& Name() const override { return name; }
  const View::Unit& Unit() const override { return *next; }

  Por::Name name;
  const View::Unit* next = nullptr;
};

}  // namespace

struct DeepUnit::Level final : View::Unit {
  struct Elements final : View::ArrayValue {
    bool Empty() const override { return false; }
    std::uint64_t Size() const override { return 1; }
    void Front(ItemProcessor<const View::Unit>& to) const override { to.Process(*next); }
    void Back(ItemProcessor<const View::Unit>& to) const override { to.Process(*next); }
    void At(std::uint64_t index, ItemProcessor<const View::Unit>& to) const override {
      if (index != 0) throw std::out_of_range("one element");
      to.Process(*next);
    }
    void Enumerate(ItemProcessor<const View::Unit>& to) const override { to.Process(*next); }

    const View::Unit* next = nullptr;
  };

  struct Properties final : View::CompositeValue {
    void Enumerate(ItemProcessor<const View::Property>& to) const override { to.Process(link); }
    bool Find(const Por::Name& name, ItemProcessor<const View::Property>& to) const override {
      if (name != link.name) return false;
      to.Process(link);
      return true;
    }
    Por::ItemRange<const View::Property> Items() const override {
      throw std::logic_error("no operation needs it");
    }

    Named<View::Property> link;
  };

  struct TraitList final : View::Traits {
    void Enumerate(ItemProcessor<const View::Trait>& to) const override {
      if (link.next) to.Process(link);
    }
    void Enumerate(const Por::Name& name, ItemProcessor<const View::Trait>& to) const override {
      if (link.next && name == link.name) to.Process(link);
    }

    Named<View::Trait> link;
  };

  void Accept(View::UnitReader& reader) const override {
    if (elements.next) return reader.Visit(elements);
    if (properties.link.next) return reader.Visit(properties);
    reader.Visit(nil);
  }

  const View::Traits& Traits() const override { return traits; }

  void LinkTo(const Level& next, Link link) {
    switch (link) {
      case Link::Element:
        elements.next = &next;
        break;
      case Link::Property:
        properties.link.next = &next;
        break;
      case Link::Trait:
      case Link::Mixed:
        traits.link.next = &next;
        break;
    }
  }

  View::NilValue nil;
  Elements elements;
  Properties properties;
  TraitList traits;
};

DeepUnit::DeepUnit(std::size_t depth, Link link) : levels_(new Level[depth]) {
  constexpr Link kTurns[] = {Link::Element, Link::Property, Link::Trait};
  for (std::size_t i = 0; i < depth; ++i) {
    levels_[i].properties.link.name = Por::Name("p");
    levels_[i].traits.link.name = Por::Name("Not");
    if (i + 1 == depth) break;
    levels_[i].LinkTo(levels_[i + 1], link == Link::Mixed ? kTurns[i % 3] : link);
  }
}

DeepUnit::~DeepUnit() = default;

const Por::View::Unit& DeepUnit::Root() const { return levels_[0]; }

}  // namespace Testing::Foreign
