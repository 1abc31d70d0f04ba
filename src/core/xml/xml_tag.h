#pragma once

#include <boost/container/container_fwd.hpp>
#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/non_copyable.h"
#include "core/common/text.h"

// The readers refuse a document whose elements nest deeper than this.
inline constexpr std::size_t kMaxXmlDepth = 1024;

// The attributes of an element, each name once, in the byte order of the names.
//
// Set() appends, and the next read puts the names in order, once for all that were set before it:
// n attributes set in any order cost n log n, where placing each in its sorted place would cost n
// squared. Since a read may sort, a tag whose attributes were set is read by one thread at a time
// until its first read.
class xml_attributes {
 public:
  using value_type = std::pair<std::string, Common::String>;
  // Most elements have a few attributes, which then need no block of their own.
  using sequence_type = boost::container::small_vector<value_type, 2>;
  using const_iterator = sequence_type::const_iterator;
  using const_reverse_iterator = sequence_type::const_reverse_iterator;

  bool empty() const { return items_.empty(); }
  std::size_t size() const { return Ordered().size(); }
  const_iterator begin() const { return Ordered().begin(); }
  const_iterator end() const { return Ordered().end(); }
  const_reverse_iterator rbegin() const { return Ordered().rbegin(); }
  const_reverse_iterator rend() const { return Ordered().rend(); }
  // end() when there is none of that name.
  const_iterator find(std::string_view name) const;

  // Gives the attribute `value`, in place of any value it had.
  void Set(std::string name, Common::String value);

  // Adds `attributes`, given in any order, but for the names already here: of a repeated name the
  // first stays.
  void Add(sequence_type&& attributes);
  // The same for attributes whose names are in order already, each once.
  void Add(boost::container::ordered_unique_range_t, sequence_type&& attributes);

 private:
  const sequence_type& Ordered() const;

  // Each name is greater than the one before it, unless ordered_ is false.
  mutable sequence_type items_;
  mutable bool ordered_ = true;
};

// One element of a document, owning everything below it. A document is the pointer to its root.
struct xml_tag : Common::NonCopyable {
  using AttributeMap = xml_attributes;
  // Most elements have one text, which then needs no block of its own.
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
  AttributeMap Attributes;
  std::vector<std::unique_ptr<xml_tag>> Children;
  // The character data before each child and after the last: always one more than Children.
  TextList Text;
  xml_tag* Parent = nullptr;
};
