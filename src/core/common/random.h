#pragma once

#include <cstdint>

namespace Common {

// Fills `buffer` from the kernel's generator, or where that cannot be asked from /dev/random when
// `blocking`, else from /dev/urandom. Any thread may call it.
//
// When neither serves, a device that cannot be opened or read raises an assertion. The blocking
// mode then fails; the ordinary mode falls back on the C library's generator, so it is not for
// secrets.
bool ReadRandomBytes(void* buffer, std::uint32_t size, bool blocking);

}  // namespace Common
