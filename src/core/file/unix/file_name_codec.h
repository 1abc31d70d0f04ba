#pragma once

#include <string>
#include <string_view>

#include "core/common/text.h"

// Converts file names between UTF-16 and the system's encoding, on any thread.
//
// Every byte string survives the round trip: a byte that cannot be decoded is escaped as U+F800
// plus its value, and so is each byte of a character that would be mistaken for such an escape.
// A failed conversion gives an empty text, but lack of memory throws std::bad_alloc.
namespace FileNameCodec {

Common::String ToUtf16(std::string_view native);
std::string ToNative(Common::StringView name);

}  // namespace FileNameCodec
