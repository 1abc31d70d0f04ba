#include "no_type_information.h"

#include <memory>
#include <utility>
#include <vector>

namespace Testing::NoTypeInformation {
namespace {

namespace View = Por::View;

struct NoTraits final : View::Traits {
  void Enumerate(Por::ItemProcessor<const View::Trait>&) const override {}
  void Enumerate(const Por::Name&, Por::ItemProcessor<const View::Trait>&) const override {}
};

struct Number final : View::Value<std::uint32_t> {
  explicit Number(std::uint32_t number) : number(number) {}
  std::uint32_t Get() const override { return number; }

  std::uint32_t number;
};

struct NumberUnit final : View::Unit {
  explicit NumberUnit(std::uint32_t number) : value(number) {}
  void Accept(View::UnitReader& reader) const override { reader.Visit(value); }
  const View::Traits& Traits() const override { return traits; }

  Number value;
  NoTraits traits;
};

struct Trait final : View::Trait {
  Trait(const char* name, std::unique_ptr<View::Unit> unit) : name(name), unit(std::move(unit)) {}
  const Por::Name& Name() const override { return name; }
  const View::Unit& Unit() const override { return *unit; }

  Por::Name name;
  std::unique_ptr<View::Unit> unit;
};

// In the order of their names.
struct TraitList final : View::Traits {
  void Enumerate(Por::ItemProcessor<const View::Trait>& processor) const override {
    for (const auto& trait : traits) {
      if (processor.Process(*trait)) return;
    }
  }
  void Enumerate(const Por::Name& name,
                 Por::ItemProcessor<const View::Trait>& processor) const override {
    for (const auto& trait : traits) {
      if (trait->Name() == name && processor.Process(*trait)) return;
    }
  }

  std::vector<std::unique_ptr<Trait>> traits;
};

struct Nil final : View::NilValue {};

struct NilUnit final : View::Unit {
  void Accept(View::UnitReader& reader) const override { reader.Visit(nil); }
  const View::Traits& Traits() const override { return traits; }

  Nil nil;
  TraitList traits;
};

}  // namespace

// Each trait's unit has a trait of its own, which the hashes of the units reach.
std::unique_ptr<const View::Unit> NilWithNamesakes(std::uint32_t count) {
  auto unit = std::make_unique<NilUnit>();
  for (std::uint32_t i = 0; i < count; ++i) {
    auto marked = std::make_unique<NilUnit>();
    marked->traits.traits.push_back(std::make_unique<Trait>("u", std::make_unique<NumberUnit>(i)));
    unit->traits.traits.push_back(std::make_unique<Trait>("t", std::move(marked)));
  }
  return unit;
}

}  // namespace Testing::NoTypeInformation
