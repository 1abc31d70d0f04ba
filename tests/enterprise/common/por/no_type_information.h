#pragma once

#include <cstdint>
#include <memory>

#include "enterprise/common/por/unit.h"

// Units of a module built without type information: the virtual tables of its classes hold none.
namespace Testing::NoTypeInformation {

// A nil unit with `count` traits "t", each a nil unit with one trait "u", which holds the dword of
// its place.
std::unique_ptr<const Por::View::Unit> NilWithNamesakes(std::uint32_t count);

}  // namespace Testing::NoTypeInformation
