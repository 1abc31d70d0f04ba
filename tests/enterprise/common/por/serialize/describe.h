#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "enterprise/common/por/utils.h"
#include "enterprise/common/por/visitors.h"

namespace Testing {

// A unit on one line, with its traits behind its value: {count=5 list=['a' 'b']<Nil>}<Version=1q>.
// A bare number is a dword, one with "q" a qword, and a bare trait holds nil.
inline std::string Describe(const Por::View::Unit& unit) {
  using namespace Por;
  std::string text;
  const auto list = [&](const auto& items, char open, char close, auto describe) {
    text += open;
    const char* separator = "";
    ForEach(items,
            [&](const auto& item) { text += std::exchange(separator, " ") + describe(item); });
    text += close;
  };
  const auto named = [](const auto& item) {
    const std::string value = Describe(item.Unit());
    return item.Name().Text() + (value == "nil" ? "" : '=' + value);
  };
  View::Visit(
      unit,
      Overloaded{
          [&](const View::Value<bool>& value) { text = value.Get() ? "true" : "false"; },
          [&](const View::Value<std::uint32_t>& value) { text = std::to_string(value.Get()); },
          [&](const View::Value<std::uint64_t>& value) {
            text = std::to_string(value.Get()) + 'q';
          },
          [&](const View::Value<Bytes>& value) {
            text = "blob" + std::to_string(value.Get().size());
          },
          [&](const View::Value<Common::String>& value) {
            text = '\'' + Common::ToUtf8(value.Get()) + '\'';
          },
          [&](const View::ArrayValue& array) { list(array, '[', ']', Describe); },
          [&](const View::CompositeValue& composite) { list(composite, '{', '}', named); },
          [&](const auto& other) { text = Common::ToUtf8(Util::KindName(other.kKind)); }});
  if (Util::HasTraits(unit)) list(unit.Traits(), '<', '>', named);
  return text;
}

}  // namespace Testing
