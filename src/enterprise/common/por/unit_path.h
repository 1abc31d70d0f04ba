#pragma once

#include "core/common/text.h"
#include "enterprise/common/por/unit.h"

namespace Por {

// Addresses a unit below another: ".Disks.0^Is" is the trait "Is" of the first element of the
// property "Disks". The leading '.' may be left out, and the empty path is the start itself.
//
// Inside a name '.' is written "&d;" and '^' is written "&r;"; a doubled separator stays in the
// name. An empty name ends the path. Only the low 32 bits of an index count.
using UnitPath = Common::String;

inline constexpr char16_t kPropertySeparator = u'.';
inline constexpr char16_t kTraitSeparator = u'^';

constexpr bool IsPathSeparator(char16_t c) {
  return c == kPropertySeparator || c == kTraitSeparator;
}

Common::String EscapePathName(const Common::String& name);
void UnescapePathName(Common::String& name);

UnitPath MakePropertyPath(const Name& name);
UnitPath AppendPropertyPath(const UnitPath& path, const Name& name);
// '.' and then `text`, not escaped.
UnitPath MakeRelativePath(const Common::String& text);
bool IsPropertyPathStart(const Common::String& text);

// The resolvers give null for a null start and for a path that leads nowhere, but an index beyond
// an array's end throws Errors::OutOfRange.

// Takes '^' for '.', since traits cannot be changed in place.
Construction::Unit* ResolveUnitPath(const UnitPath& path, Construction::Unit* start);

// These also throw Errors::TraitNotFound and Errors::TraitNotUnique.
const View::Unit* ResolveUnitPathWithTraits(const UnitPath& path, const View::Unit* start);
bool CanResolveUnitPath(const UnitPath& path, const View::Unit* start);

}  // namespace Por
