#pragma once

#include <boost/container/flat_map.hpp>
#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/common/non_copyable.h"
#include "core/common/text.h"

// The readers refuse a document whose elements nest deeper than this.
inline constexpr std::size_t kMaxXmlDepth = 1024;

// One element of a document, owning everything below it. A document is the pointer to its root.
struct xml_tag : Common::NonCopyable {
  // Most elements have a few attributes and one text, which then need no block of their own.
  using AttributeMap = boost::container::flat_map<
      std::string, Common::String, std::less<>,
      boost::container::small_vector<std::pair<std::string, Common::String>, 2>>;
  using TextList = boost::container::small_vector<Common::String, 1>;
  using TextPosition = TextList::const_iterator;

  // A tag of this name is written as a comment that holds its first text. Readers make none.
  static constexpr char kCommentName[] = "!--";

  explicit xml_tag(std::string name = {});

  // Puts `child`, and a new empty text after it, in front of `position`: Text.end() appends. At
  // Text.begin() the new text comes first. Answers the child.
  xml_tag& InsertChild(TextPosition position, std::unique_ptr<xml_tag> child);

  // Adds the attribute or replaces its value.
  void SetAttribute(std::string name, Common::String value);

  std::string Name;
  AttributeMap Attributes;  // In the byte order of the names.
  std::vector<std::unique_ptr<xml_tag>> Children;
  // The character data before each child and after the last: always one more than Children.
  TextList Text;
  xml_tag* Parent = nullptr;
};
