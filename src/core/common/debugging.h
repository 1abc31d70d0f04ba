#pragma once

#include <cstddef>

namespace Common {

bool IsDebuggerAttached();

// Stops in the debugger; without one the process ends with SIGTRAP.
void DebugTrap();

// Receives one frame as a line of text, and answers whether it wants the next.
using StackLineCallback = bool (*)(std::size_t index, const char* line, void* user_data);

// Describes up to `depth` frames of the calling thread, innermost first, starting with this
// function's own. Answers false when no frame could be had.
bool CollectStackTrace(std::size_t depth, StackLineCallback callback, void* user_data);

}  // namespace Common
