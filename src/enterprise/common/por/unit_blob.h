#pragma once

#include <cstddef>
#include <cstdint>

#include "enterprise/common/por/unit.h"
#include "enterprise/common/por/unit_depth.h"
#include "enterprise/common/por/unit_factory.h"

// A unit tree as bytes, for channels that only know plain values. blob_format.h gives the form.
namespace Por {

using UnitBlob = Bytes;

namespace Util {

// Appends to `out`. A value of 4 GiB or more throws Errors::OutOfRange, and a unit deeper than
// kMaxUnitDepth Errors::TypeMismatch; `out` is then as it was.
void WriteUnitBlob(const View::Unit& unit, UnitBlob& out);

// The last root that the bytes close, or null when they close none.
//
// An unknown item, one that runs past the end and one that nests deeper than kMaxUnitDepth throw
// Errors::Corrupted.
// Items in an order that makes no tree throw what UnitAccumulator throws.
//
// The time is about linear for what the writer makes of ordinary trees, and n log n where items
// come in any order: each unit has its properties and traits ordered once, when no more can come
// for it. Same-named traits cost n log n comparisons of their units, so where they hold same-named
// traits in turn, more.
UnitPtr ReadUnitBlob(const std::uint8_t* data, std::size_t size,
                     Construction::UnitFactory& factory);
UnitPtr ReadUnitBlob(const UnitBlob& blob, Construction::UnitFactory& factory);

}  // namespace Util
}  // namespace Por
