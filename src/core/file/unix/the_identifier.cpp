/*
 * Builds the names behind a POSIX entry's identifier, and copies and reads them without
 * duplicating text.
 */
#include "core/file/unix/the_identifier.h"

#include <new>
#include <utility>

the_identifier::the_identifier(const char16_t* name, const char* native_name) {
  Names names;
  if (name) names.name = name;
  if (native_name) names.native = native_name;
  // An empty native name still counts as one; an empty `name` does not.
  if (names.native || !names.name.empty()) names_ = std::make_shared<Names>(std::move(names));
}

the_identifier* the_identifier::Clone() const { return new (std::nothrow) the_identifier(*this); }

const char* the_identifier::NativeNameOf(const file_identifier* identifier) {
  const auto* const own = dynamic_cast<const the_identifier*>(identifier);
  return own ? own->NativeName() : nullptr;
}
