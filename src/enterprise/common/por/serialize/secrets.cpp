#include "enterprise/common/por/serialize/secrets.h"

#include "enterprise/common/por/array_utils.h"
#include "enterprise/common/por/print.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/visitors.h"
#include "enterprise/serialize/meta_info.h"

namespace Por::Serialization {
namespace {

UnitPtr CopyMasked(const View::Unit& unit, bool secret, Construction::UnitFactory& factory);

UnitPtr CopyMaskedValue(const View::Unit& unit, Construction::UnitFactory& factory) {
  UnitPtr copy = factory.CreateNil();
  const auto copy_array = [&](const View::ArrayValue& array) {
    copy = factory.CreateArray();
    ForEach(array, [&](const View::Unit& element) {
      AppendArrayElement(*copy, CopyMasked(element, IsSecret("", element), factory));
    });
  };
  const auto copy_composite = [&](const View::CompositeValue& composite) {
    copy = factory.CreateComposite();
    ForEach(composite, [&](const View::Property& property) {
      const bool secret = IsSecret(property.Name().Text(), property.Unit());
      Util::AddProperty(*copy, property.Name(), CopyMasked(property.Unit(), secret, factory),
                        factory);
    });
  };
  View::Visit(unit,
              Overloaded{copy_array, copy_composite, [](const View::NilValue&) {},
                         [&](const DataValue auto& value) { copy = factory.Create(value.Get()); }});
  return copy;
}

UnitPtr CopyMasked(const View::Unit& unit, bool secret, Construction::UnitFactory& factory) {
  UnitPtr copy = secret ? factory.CreateString(u"***") : CopyMaskedValue(unit, factory);
  ForEach(unit.Traits(), [&](const View::Trait& trait) {
    Util::AddTrait(*copy, trait.Name(),
                   CopyMasked(trait.Unit(), IsSecret("", trait.Unit()), factory), factory);
  });
  return copy;
}

}  // namespace

bool IsSecret(std::string_view name, const View::Unit& unit) {
  return name == "Password" || Util::HasTrait(unit, ::Serialization::kObscuredTrait);
}

Common::String UnitToMaskedString(const View::Unit& unit, bool secret) {
  // The text goes into another error, which a unit too deep to copy must not replace.
  try {
    Util::EnsureWithinDepth(unit);
  } catch (const Common::Error&) {
    return {};
  }
  return Util::UnitToString(*CopyMasked(unit, secret, GetDefaultUnitFactory()));
}

}  // namespace Por::Serialization
