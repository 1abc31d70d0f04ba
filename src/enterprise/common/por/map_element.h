#pragma once

#include "enterprise/common/por/unit.h"

namespace Por {

// The child of `unit` under `key`: a composite's property, or the "second" of the first pair in an
// array whose "first" is that text, which is how serialized maps look. Otherwise null, as for a
// null unit.
const View::Unit* FindMapElement(const View::Unit* unit, const Name& key);

}  // namespace Por
