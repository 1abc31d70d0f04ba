#pragma once

#include <cstdint>

#include "ext/include/agent_api.h"

// The agent's resource library: files in the agent's language, out of the archive that a module
// carries in its own file.
namespace ResourceApi {

struct ModuleHandle;

using LanguageCallback = void (*)();

// The callback is called for the language in force and for every change of it.
AGENT_API void SubscribeLanguageEvents(LanguageCallback callback);
AGENT_API void UnsubscribeLanguageEvents(LanguageCallback callback);

// Null when `path` is null or the module cannot be opened.
AGENT_API ModuleHandle* OpenModule(const char16_t* path);
AGENT_API void CloseModule(ModuleHandle* module);

// The current language's file as a block that the caller frees with delete[], or null.
AGENT_API std::uint8_t* LoadFile(ModuleHandle* module, const char* name, const char* second_name,
                                 std::uint32_t* size);

}  // namespace ResourceApi
