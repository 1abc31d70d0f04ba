/*
 * Builds textual paths to units and follows them. Resolve() takes one segment at a time off the
 * front of the path and lets a step function turn the current unit into the next, until the path
 * ends or a step gives null. The two resolvers differ only in that step: one knows elements and
 * properties, the other traits as well.
 */
#include "enterprise/common/por/unit_path.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "enterprise/common/por/array_utils.h"
#include "enterprise/common/por/utils.h"

namespace Por {
namespace {

constexpr struct {
  Common::StringView separator, escaped;
} kEscapes[] = {{u".", u"&d;"}, {u"^", u"&r;"}};

// The search resumes behind the inserted text, so that is never replaced again: in "a.b" the dot
// at 1 becomes "&d;" and the search goes on at 4. An empty `from` would never end.
void ReplaceAll(Common::String& text, Common::StringView from, Common::StringView to) {
  for (auto at = text.find(from); at != text.npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

struct Segment {
  Name ToName() const { return Name(Common::ToUtf8(text)); }

  bool is_trait;
  Common::String text;  // Unescaped.
};

// Takes the first segment off `path`. At the path's end its text is empty.
Segment TakeSegment(Common::StringView& path) {
  const bool is_trait = path.starts_with(kTraitSeparator);
  if (is_trait || path.starts_with(kPropertySeparator)) path.remove_prefix(1);

  // A doubled separator is stepped over as a pair: "a..b.c" yields "a..b" and leaves ".c" for the
  // next call. Unescaping waits until the segment is cut, or an escaped separator would split the
  // name.
  std::size_t length = 0;
  for (; length < path.size(); ++length) {
    if (!IsPathSeparator(path[length])) continue;
    const bool doubled = path.substr(length + 1).starts_with(path[length]);
    if (!doubled) break;
    ++length;
  }

  Common::String text(path.substr(0, length));
  UnescapePathName(text);
  path.remove_prefix(length);
  return {is_trait, std::move(text)};
}

// An element or a property, in the layer of `parent`.
template <class Unit>
Unit* FindChild(Unit& parent, const Segment& segment) {
  if (Util::IsArray(parent)) {
    std::uint64_t index = 0;
    if (!Common::ParseUnsignedText(index, segment.text.c_str())) return nullptr;
    return GetArrayElement(parent, static_cast<std::uint32_t>(index));
  }
  // The kind is tested first because FindProperty() throws for a unit that is no composite, while
  // a path through a scalar should give null.
  auto* property =
      Util::IsComposite(parent) ? Util::FindProperty(parent, segment.ToName()) : nullptr;
  return property ? &property->Unit() : nullptr;
}

const View::Unit* FindChildOrTrait(const View::Unit& parent, const Segment& segment) {
  return segment.is_trait ? &Util::GetUniqueTraitByName(parent, segment.ToName())
                          : FindChild(parent, segment);
}

template <class Unit>
Unit* Resolve(Common::StringView path, Unit* current, Unit* (*step)(Unit&, const Segment&)) {
  while (current) {
    const Segment segment = TakeSegment(path);
    if (segment.text.empty()) break;
    current = step(*current, segment);
  }
  return current;
}

}  // namespace

Common::String EscapePathName(const Common::String& name) {
  Common::String text = name;
  for (const auto& [separator, escaped] : kEscapes) ReplaceAll(text, separator, escaped);
  return text;
}

void UnescapePathName(Common::String& name) {
  for (const auto& [separator, escaped] : kEscapes) ReplaceAll(name, escaped, separator);
}

// Escaping keeps the name one segment: "a.b" gives ".a&d;b".
UnitPath MakePropertyPath(const Name& name) {
  return MakeRelativePath(EscapePathName(Common::FromUtf8(name.Text())));
}

UnitPath AppendPropertyPath(const UnitPath& path, const Name& name) {
  return path + MakePropertyPath(name);
}

UnitPath MakeRelativePath(const Common::String& text) { return kPropertySeparator + text; }

bool IsPropertyPathStart(const Common::String& text) {
  return text.starts_with(kPropertySeparator);
}

Construction::Unit* ResolveUnitPath(const UnitPath& path, Construction::Unit* start) {
  return Resolve(path, start, FindChild<Construction::Unit>);
}

const View::Unit* ResolveUnitPathWithTraits(const UnitPath& path, const View::Unit* start) {
  return Resolve(path, start, FindChildOrTrait);
}

bool CanResolveUnitPath(const UnitPath& path, const View::Unit* start) {
  return ResolveUnitPathWithTraits(path, start) != nullptr;
}

}  // namespace Por
