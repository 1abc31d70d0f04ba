#pragma once

#include <string>
#include <utility>

#include "enterprise/common/por/array_utils.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/value_access.h"
#include "enterprise/common/por/visitors.h"

// Small trees in one expression, and a one-line picture of a tree to compare with a literal.
namespace Por::Samples {

inline Construction::UnitFactory& Factory() { return GetDefaultUnitFactory(); }

inline UnitPtr Make(UnitPtr unit) { return unit; }
inline UnitPtr Make(std::nullptr_t) { return Factory().CreateNil(); }
inline UnitPtr Make(int number) { return Factory().CreateDWord(number); }
inline UnitPtr Make(const char* text) { return Factory().CreateString(Common::FromUtf8(text)); }

// List(1, "two", nullptr)
UnitPtr List(auto... elements) {
  UnitPtr array = Factory().CreateArray();
  (AppendArrayElement(*array, Make(std::move(elements))), ...);
  return array;
}

// Record("a", 1, "b", List())
inline UnitPtr Record() { return Factory().CreateComposite(); }
UnitPtr Record(const char* name, auto value, auto... rest) {
  UnitPtr composite = Record(std::move(rest)...);
  Util::AddProperty(*composite, Name(name), Make(std::move(value)), Factory());
  return composite;
}

// Marked(5, "Is", "Count")
UnitPtr Marked(auto value, const Name& name, auto trait) {
  UnitPtr unit = Make(std::move(value));
  Util::AddTrait(*unit, name, Make(std::move(trait)), Factory());
  return unit;
}

// {a:1 b:['x' nil]}^Is('T'). Other data than dwords and strings shows as the name of its kind.
std::string Show(const View::Unit* unit);
inline std::string Show(const UnitPtr& unit) { return Show(unit.get()); }

// The value of a unit whose kind the test knows.
template <class Interface>
Interface& ValueOf(Construction::Unit& unit) {
  Interface* result = nullptr;
  Construction::Visit(unit, Serialization::Helpers::InterfaceCaster<Interface>{result});
  return *result;
}

}  // namespace Por::Samples
