// Stands in for the agent's resource library. A module's archive is a zip file appended to it, with
// one folder for each language.

#include <zip.h>

#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "controls.h"
#include "ext/include/resources/resource_api.h"

struct ResourceApi::ModuleHandle {
  std::unique_ptr<zip_t, void (*)(zip_t*)> archive;
};

namespace {

// Held while subscribers are called, so none is called once it has unsubscribed. They call back in.
std::recursive_mutex mutex;
std::string language = "en";
std::set<ResourceApi::LanguageCallback> subscribers;

}  // namespace

void Host::SetLanguage(const std::string& code) {
  const std::lock_guard lock(mutex);
  language = code;
  for (const ResourceApi::LanguageCallback callback : std::set(subscribers)) callback();
}

namespace ResourceApi {

void SubscribeLanguageEvents(LanguageCallback callback) {
  const std::lock_guard lock(mutex);
  subscribers.insert(callback);
  callback();
}

void UnsubscribeLanguageEvents(LanguageCallback callback) {
  const std::lock_guard lock(mutex);
  subscribers.erase(callback);
}

ModuleHandle* OpenModule(const char16_t* path) {
  if (!path) return nullptr;
  // Every unit is a byte of the path or its escape, which has the byte in its low half.
  const std::u16string_view units = path;
  const std::string bytes(units.begin(), units.end());
  ModuleHandle module{{zip_open(bytes.c_str(), ZIP_RDONLY, nullptr), zip_discard}};
  return module.archive ? new ModuleHandle(std::move(module)) : nullptr;
}

void CloseModule(ModuleHandle* module) { delete module; }

std::uint8_t* LoadFile(ModuleHandle* module, const char* name, const char* /*second_name*/,
                       std::uint32_t* size) {
  if (!module) return nullptr;
  const std::lock_guard lock(mutex);
  zip_t* const archive = module->archive.get();

  zip_stat_t entry{};
  const std::string translated = language + '/' + name;
  if (zip_stat(archive, translated.c_str(), 0, &entry) != 0 &&
      zip_stat(archive, name, 0, &entry) != 0) {
    return nullptr;
  }
  if (entry.size > std::numeric_limits<std::uint32_t>::max()) return nullptr;

  auto block = std::make_unique<std::uint8_t[]>(entry.size);
  const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(
      zip_fopen_index(archive, entry.index, 0), zip_fclose);
  const auto expected = static_cast<zip_int64_t>(entry.size);
  if (!file || zip_fread(file.get(), block.get(), entry.size) != expected) return nullptr;
  *size = static_cast<std::uint32_t>(entry.size);
  return block.release();
}

}  // namespace ResourceApi
