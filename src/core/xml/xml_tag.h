#pragma once

#include <boost/container/container_fwd.hpp>
#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/common/non_copyable.h"
#include "core/common/text.h"

// The readers refuse a document whose elements nest deeper than this.
inline constexpr std::size_t kMaxXmlDepth = 1024;

// The attributes of an element, each name once, in the byte order of the names.
//
// Reading changes nothing, so a const object may be read by any number of threads at once. The
// attributes stand in one sorted sequence, as the readers hand them over, until a name is set out
// of place among more than a few. That moves them all into a tree, in which each further name takes
// its place at once, so n names set in any order, each read in between, cost n log n.
class xml_attributes {
 public:
  using value_type = std::pair<std::string, Common::String>;
  // Most elements have a few attributes, which then need no block of their own.
  using sequence_type = boost::container::small_vector<value_type, 2>;

 private:
  struct ByName {
    using is_transparent = void;
    bool operator()(const value_type& a, const value_type& b) const { return a.first < b.first; }
    bool operator()(const value_type& a, std::string_view b) const { return a.first < b; }
    bool operator()(std::string_view a, const value_type& b) const { return a < b.first; }
  };
  using tree_type = std::set<value_type, ByName>;

 public:
  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = xml_attributes::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;

    reference operator*() const {
      return std::visit([](const auto& place) -> reference { return *place; }, place_);
    }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      std::visit([](auto& place) { ++place; }, place_);
      return *this;
    }
    const_iterator& operator--() {
      std::visit([](auto& place) { --place; }, place_);
      return *this;
    }
    const_iterator operator++(int) { return std::exchange(*this, std::next(*this)); }
    const_iterator operator--(int) { return std::exchange(*this, std::prev(*this)); }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    friend class xml_attributes;
    using Place = std::variant<sequence_type::const_iterator, tree_type::const_iterator>;

    explicit const_iterator(const Place& place) : place_(place) {}

    Place place_;
  };
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  bool empty() const { return size() == 0; }
  std::size_t size() const;
  const_iterator begin() const;
  const_iterator end() const;
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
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
  // How many the sequence holds before a name out of place moves them into a tree. Placing one
  // moves those behind it.
  static constexpr std::size_t kSequenceLimit = 16;

  std::variant<sequence_type, tree_type> items_;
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
  xml_tag& InsertChild(const TextPosition& position, std::unique_ptr<xml_tag> child);

  // Adds the attribute or replaces its value.
  void SetAttribute(std::string name, Common::String value);

  std::string Name;
  AttributeMap Attributes;
  std::vector<std::unique_ptr<xml_tag>> Children;
  // The character data before each child and after the last: always one more than Children.
  TextList Text;
  xml_tag* Parent = nullptr;
};
