#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/common/error.h"

// The flat form of an error chain, for where a pointer cannot go. docs/formats.md gives the bytes.
namespace Common {

using ErrorBlob = std::vector<std::uint8_t>;

// No error gives the version byte alone.
ErrorBlob SerializeError(const Error& error);
void SerializeErrorChain(ErrorBlob& out, const ErrorRecord* head);  // Appends to `out`.

// Rebuilds a chain that belongs to this module and answers what the written one did. Damaged input
// is not reported: the result holds the records that came whole before it, which may be none.
Error DeserializeErrorChain(const void* data, std::size_t size);

// The one stored copy of `text`, valid until the module is unloaded. Any thread may call it.
const char* InternString(const char* text);

}  // namespace Common
