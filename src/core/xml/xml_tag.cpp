#include "core/xml/xml_tag.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <variant>

namespace {

using Items = xml_attributes::sequence_type;

bool NameBefore(const xml_attributes::value_type& a, const xml_attributes::value_type& b) {
  return a.first < b.first;
}

bool NameBefore(const xml_attributes::value_type& item, std::string_view name) {
  return item.first < name;
}

// Of `Items` and of `const Items`.
template <class Sequence>
auto LowerBound(Sequence& items, std::string_view name) {
  return std::lower_bound(
      items.begin(), items.end(), name,
      [](const auto& item, std::string_view wanted) { return NameBefore(item, wanted); });
}

// Puts the items from index `added` on among those in front of it, which are in order, each name
// once. Both sorts are stable, so of equal names the one that came first is the one kept.
void Merge(Items& items, std::ptrdiff_t added) {
  const auto first_added = items.begin() + added;
  // Each sort asks for a block, which a reader's attributes mostly need not.
  const auto by_name = [](const auto& a, const auto& b) { return NameBefore(a, b); };
  if (!std::is_sorted(first_added, items.end(), by_name)) {
    std::stable_sort(first_added, items.end(), by_name);
  }
  if (added != 0) std::inplace_merge(items.begin(), first_added, items.end(), by_name);
  const auto kept = std::unique(items.begin(), items.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; });
  items.erase(kept, items.end());
}

}  // namespace

std::size_t xml_attributes::size() const {
  return std::visit([](const auto& items) { return items.size(); }, items_);
}

xml_attributes::const_iterator xml_attributes::begin() const {
  return std::visit([](const auto& items) { return const_iterator(items.begin()); }, items_);
}

xml_attributes::const_iterator xml_attributes::end() const {
  return std::visit([](const auto& items) { return const_iterator(items.end()); }, items_);
}

xml_attributes::const_iterator xml_attributes::find(std::string_view name) const {
  if (const auto* tree = std::get_if<tree_type>(&items_)) return const_iterator(tree->find(name));
  const auto& items = std::get<sequence_type>(items_);
  const auto found = LowerBound(items, name);
  return const_iterator(found != items.end() && found->first == name ? found : items.end());
}

void xml_attributes::Set(std::string name, Common::String value) {
  if (auto* tree = std::get_if<tree_type>(&items_)) {
    const auto found = tree->lower_bound(name);
    if (found == tree->end() || found->first != name) {
      tree->emplace_hint(found, std::move(name), std::move(value));
      return;
    }
    // The names order the tree, so an element in it cannot change: its value changes outside.
    const auto next = std::next(found);
    auto element = tree->extract(found);
    element.value().second = std::move(value);
    tree->insert(next, std::move(element));
    return;
  }

  auto& items = std::get<sequence_type>(items_);
  if (items.empty() || items.back().first < name) {
    items.emplace_back(std::move(name), std::move(value));
    return;
  }
  const auto found = LowerBound(items, name);
  if (found->first == name) {
    found->second = std::move(value);
  } else if (items.size() < kSequenceLimit) {
    items.emplace(found, std::move(name), std::move(value));
  } else {
    // Copied, so that a failure leaves the attributes as they were.
    tree_type tree(items.begin(), items.end());
    tree.emplace(std::move(name), std::move(value));
    items_ = std::move(tree);
  }
}

void xml_attributes::Add(sequence_type&& attributes) {
  if (auto* tree = std::get_if<tree_type>(&items_)) {
    for (value_type& attribute : attributes) tree->insert(std::move(attribute));
    return;
  }
  auto& items = std::get<sequence_type>(items_);
  const std::ptrdiff_t kept = std::ssize(items);
  if (kept == 0) {
    items = std::move(attributes);
  } else {
    items.insert(items.end(), std::make_move_iterator(attributes.begin()),
                 std::make_move_iterator(attributes.end()));
  }
  Merge(items, kept);
}

void xml_attributes::Add(boost::container::ordered_unique_range_t, sequence_type&& attributes) {
  auto* items = std::get_if<sequence_type>(&items_);
  if (items && items->empty()) {
    *items = std::move(attributes);
  } else {
    Add(std::move(attributes));
  }
}

xml_tag::xml_tag(std::string name) : Name(std::move(name)), Text(1) {}

xml_tag& xml_tag::InsertChild(const TextPosition& position, std::unique_ptr<xml_tag> child) {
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
  Attributes.Set(std::move(name), std::move(value));
}
