#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/common/non_copyable.h"
#include "core/common/text.h"

// The readers refuse a document whose elements nest deeper than this.
inline constexpr std::size_t kMaxXmlDepth = 1024;

// One element of a document, owning everything below it. A document is the pointer to its root.
struct xml_tag : Common::NonCopyable {
  using TextPosition = std::vector<Common::String>::const_iterator;

  // A tag of this name is written as a comment that holds its first text. Readers make none.
  static constexpr char kCommentName[] = "!--";

  explicit xml_tag(std::string name = {});

  // Puts `child`, and a new empty text after it, in front of `position`: Text.end() appends. At
  // Text.begin() the new text comes first. Answers the child.
  xml_tag& InsertChild(TextPosition position, std::unique_ptr<xml_tag> child);

  // Adds the attribute or replaces its value.
  void SetAttribute(std::string name, Common::String value);

  std::string Name;
  std::map<std::string, Common::String> Attributes;
  std::vector<std::unique_ptr<xml_tag>> Children;
  // The character data before each child and after the last: always one more than Children.
  std::vector<Common::String> Text;
  xml_tag* Parent = nullptr;
};
