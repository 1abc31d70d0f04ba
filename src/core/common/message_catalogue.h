#pragma once

#include <cstdint>

namespace ResourceApi {
struct ModuleHandle;
}

// The user-visible texts, in the agent's current language. The named references are in
// "core/common/messages.h", which the build generates from resources/messages.txt.
namespace Common {

// Names one message by its place, which is the same in every language's catalogue.
struct MessageRef {
  std::uint32_t number;
};

// The text in the current language, valid until the module is unloaded. Any thread may call it,
// also while the language changes, and errno is left alone.
const char16_t* GetMessageText(MessageRef message);

// Whether `text` points into the current catalogue, and so can be kept without a copy.
bool IsCatalogueText(const void* text) noexcept;

// The callback for the agent's language events; the first lookup subscribes it.
void OnLanguageChanged();

// Makes the catalogue of the agent's language current, or the built-in English one when the
// resource library has no acceptable file. Replaced catalogues are kept until unload.
void LoadMessageCatalogue();

// Makes the built-in catalogue current and frees the loaded ones. Runs by itself at unload.
void UnloadMessageCatalogues();

// The resource library's handle on this module's file, or null. It is closed at unload.
ResourceApi::ModuleHandle* OpenOwnResourceModule();

}  // namespace Common
