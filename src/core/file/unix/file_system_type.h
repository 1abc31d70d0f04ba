#pragma once

#include <cstdint>

// The lower-case name of the file system with this statfs type, or an empty text. A name fits in a
// GetFileSystemTypeRequest.
const char* FileSystemTypeName(std::uint32_t type);
