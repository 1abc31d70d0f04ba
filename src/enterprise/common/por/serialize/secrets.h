#pragma once

#include <string_view>

#include "core/common/text.h"
#include "enterprise/common/por/unit.h"

// Errors end up in the agent's log, so the dumps inside them leave secrets out.
namespace Por::Serialization {

// True for what is named "Password" and for a unit with the trait "Obscured".
bool IsSecret(std::string_view name, const View::Unit& unit);

// As Util::UnitToString, with "***" in place of the value of every secret. `secret` says that the
// unit is one, or lies inside one, whatever it looks like by itself.
// Empty for a unit deeper than the model descends.
Common::String UnitToMaskedString(const View::Unit& unit, bool secret);

}  // namespace Por::Serialization
