#pragma once

#include <cstdio>

// Closing a descriptor that is not open means that someone else may be using its number, which
// corrupts files silently. These calls abort the process when that happens, unless
// TARVOLIN_SAFE_CLOSE, read at load, says otherwise.

enum class SafeCloseMode { Ignore = 0, Abort = 1, Trap = 2 };

SafeCloseMode ReadSafeCloseMode();

// The C library's close. Only EBADF is taken for a fault.
int SafeClose(int descriptor);

// The C library's fclose. Every failure is taken for a fault.
int SafeFclose(std::FILE* stream);
