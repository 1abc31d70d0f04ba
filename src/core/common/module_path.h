#pragma once

#include <string>
#include <string_view>

#include "core/common/text.h"

namespace Common {

// The absolute, normalised path of the file that this code was loaded from; empty when unknown.
std::string GetOwnModulePath();

// The same in 16-bit form, with the bytes 0x80 to 0xFF escaped as U+F880 to U+F8FF.
String GetOwnModulePathWide();

// The last component of GetOwnModulePath().
std::string GetProcessName();

// Appends `path` to `base`, resolving "." and ".." by the text alone. An absolute one replaces it.
void NormalizePath(std::string& base, std::string_view path);

}  // namespace Common
