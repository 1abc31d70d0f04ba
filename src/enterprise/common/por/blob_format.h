#pragma once

#include <bit>
#include <cstdint>

// The flat form of a unit tree. It has no header and no element counts:
//
//   unit     = 'U' value trait* 'E'
//   value    = tagged | 'A' unit* | 'C' property*
//   property = 'P' name unit
//   trait    = 'T' name unit
//   name     = a tagged string
//   tagged   = the code of a kind from Nil to Error, as one byte, and that kind's payload
//
// Scalars and GUIDs are stored as they lie in memory. Blobs, strings (UTF-16) and errors (in their
// flat form) follow their size in bytes.
namespace Por::Util {

static_assert(std::endian::native == std::endian::little);

enum class BlobMarker : std::uint8_t {
  BeginUnit = 'U',
  EndUnit = 'E',
  Array = 'A',
  Composite = 'C',
  Property = 'P',
  Trait = 'T',
};

using BlobValueSize = std::uint32_t;

}  // namespace Por::Util
