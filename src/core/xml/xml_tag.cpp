#include "core/xml/xml_tag.h"

#include <algorithm>
#include <utility>

xml_tag::xml_tag(std::string name) : Name(std::move(name)), Text(1) {}

xml_tag& xml_tag::InsertChild(TextPosition position, std::unique_ptr<xml_tag> child) {
  const std::ptrdiff_t index = std::max<std::ptrdiff_t>(position - Text.cbegin() - 1, 0);
  const auto text = Text.emplace(position);
  child->Parent = this;
  try {
    return **Children.insert(Children.begin() + index, std::move(child));
  } catch (...) {
    Text.erase(text);  // Keeps the two lists in step.
    throw;
  }
}

void xml_tag::SetAttribute(std::string name, Common::String value) {
  Attributes.insert_or_assign(std::move(name), std::move(value));
}
