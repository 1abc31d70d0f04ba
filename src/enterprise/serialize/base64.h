#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "enterprise/serialize/bytes.h"

namespace Serialization {

// Base64 as in RFC 4648: padded, without line breaks.
std::string EncodeBase64(std::span<const std::uint8_t> bytes);

// Skips spaces, tabs and line breaks wherever they stand. Any other character outside the
// alphabet, and padding that is missing or misplaced, gives nothing.
std::optional<Bytes> DecodeBase64(std::string text);

}  // namespace Serialization
