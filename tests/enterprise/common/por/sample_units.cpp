#include "sample_units.h"

#include <cstdint>

namespace Por::Samples {

std::string Show(const View::Unit* unit) {
  if (!unit) return "null";

  std::string text;
  const auto add = [&](const std::string& item) { text += text.empty() ? item : " " + item; };
  View::Visit(
      *unit, Overloaded{
                 [&](const View::Value<std::uint32_t>& value) { add(std::to_string(value.Get())); },
                 [&](const View::Value<Common::String>& value) {
                   add("'" + Common::ToUtf8(value.Get()) + "'");
                 },
                 [&](const View::ArrayValue& array) {
                   ForEach(array, [&](const View::Unit& element) { add(Show(&element)); });
                   text = "[" + text + "]";
                 },
                 [&](const View::CompositeValue& composite) {
                   ForEach(composite, [&](const View::Property& property) {
                     add(property.Name().Text() + (":" + Show(&property.Unit())));
                   });
                   text = "{" + text + "}";
                 },
                 [&](const auto& other) { add(Common::ToUtf8(Util::KindName(other.kKind))); },
             });
  ForEach(unit->Traits(), [&](const View::Trait& trait) {
    text += std::string("^") + trait.Name().Text() + "(" + Show(&trait.Unit()) + ")";
  });
  return text;
}

}  // namespace Por::Samples
