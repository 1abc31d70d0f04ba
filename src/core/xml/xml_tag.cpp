#include "core/xml/xml_tag.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

using Items = xml_attributes::sequence_type;

bool ByName(const xml_attributes::value_type& a, const xml_attributes::value_type& b) {
  return a.first < b.first;
}

// The first item whose name is not greater than the one before it, or the end.
Items::iterator FirstOutOfOrder(Items& items) {
  const auto found = std::adjacent_find(items.begin(), items.end(),
                                        [](const auto& a, const auto& b) { return !ByName(a, b); });
  return found == items.end() ? found : std::next(found);
}

// Puts the items from `added` on, which came after those in front of it, among them. Both sorts are
// stable, so of equal names the one that came first stays first; only it is kept or, with
// `later_wins`, only the last.
void Merge(Items& items, Items::iterator added, bool later_wins) {
  if (!std::is_sorted(added, items.end(), ByName)) std::stable_sort(added, items.end(), ByName);
  if (added != items.begin()) std::inplace_merge(items.begin(), added, items.end(), ByName);

  auto out = items.begin();
  for (auto run = items.begin(); run != items.end();) {
    const auto next = std::find_if(run + 1, items.end(),
                                   [&](const auto& item) { return item.first != run->first; });
    const auto kept = later_wins ? std::prev(next) : run;
    if (out != kept) *out = std::move(*kept);
    ++out;
    run = next;
  }
  items.erase(out, items.end());
}

}  // namespace

xml_attributes::const_iterator xml_attributes::find(std::string_view name) const {
  const sequence_type& items = Ordered();
  const auto found = std::lower_bound(
      items.begin(), items.end(), name,
      [](const value_type& item, std::string_view wanted) { return item.first < wanted; });
  return found != items.end() && found->first == name ? found : items.end();
}

void xml_attributes::Set(std::string name, Common::String value) {
  const bool in_order = items_.empty() || items_.back().first < name;
  if (!in_order && ordered_ && items_.back().first == name) {
    items_.back().second = std::move(value);
    return;
  }
  items_.emplace_back(std::move(name), std::move(value));
  ordered_ = ordered_ && in_order;
}

void xml_attributes::Add(sequence_type&& attributes) {
  Ordered();
  const std::size_t kept = items_.size();
  if (kept == 0) {
    items_ = std::move(attributes);
  } else {
    items_.insert(items_.end(), std::make_move_iterator(attributes.begin()),
                  std::make_move_iterator(attributes.end()));
  }
  Merge(items_, items_.begin() + kept, /*later_wins=*/false);
}

void xml_attributes::Add(boost::container::ordered_unique_range_t, sequence_type&& attributes) {
  if (items_.empty()) {
    items_ = std::move(attributes);
  } else {
    Add(std::move(attributes));
  }
}

// Set() appends, so the names are in order up to the first one set out of order.
const xml_attributes::sequence_type& xml_attributes::Ordered() const {
  if (!ordered_) {
    Merge(items_, FirstOutOfOrder(items_), /*later_wins=*/true);
    ordered_ = true;
  }
  return items_;
}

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
  Attributes.Set(std::move(name), std::move(value));
}
