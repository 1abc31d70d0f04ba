#pragma once

#include <cstdint>

#include "core/common/error.h"
#include "core/include/file/dir.h"
#include "core/include/file/file_object.h"
#include "core/include/file/ioctl.h"

// Each of these sends one request and returns its outcome, taken out of the object that served it.

Common::Error SendRequest(file_object& object, IoctlRequest& request);

// Opens the entry for reading, shared, and asks the file.
Common::Error GetUserFlagsByName(i_dir& dir, const char16_t* name, std::uint32_t& flags);

// Set and get name flags.
Common::Error SendSMFN(o_dir& dir, const char16_t* name, std::uint64_t value);
Common::Error SendSMUF(file_object& object, std::uint64_t value);
Common::Error SendGMFN(o_dir& dir, const char16_t* name, std::uint32_t& result);
