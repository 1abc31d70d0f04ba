#include "core/common/message_catalogue.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "core/common/module_lifetime.h"
#include "core/common/module_path.h"
#include "core/common/text.h"
#include "ext/include/resources/resource_api.h"

namespace Common {
namespace {

constexpr char kCatalogueFile[] = "qado_backup_command_addon.msg";

// A view of a catalogue's bytes: its size, a stamp, one entry per message, and the texts. An entry
// is the distance from itself to its text.
class MessageCatalogue {
 public:
  explicit MessageCatalogue(const void* bytes) : bytes_(static_cast<const std::byte*>(bytes)) {}

  static bool IsAcceptable(const void* bytes, std::uint32_t size) {
    const MessageCatalogue file(bytes);
    return size >= kHeaderSize && file.Size() == size && file.WordAt(kWordSize) == kStamp;
  }

  bool Contains(const void* address) const {
    return reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(bytes_) <
           Size();
  }

  // Null unless the entry, its text and the terminator all lie within the catalogue.
  const char16_t* Find(MessageRef message) const {
    const std::size_t entry = kHeaderSize + kWordSize * message.number;
    if (message.number >= kMessageCount || entry + kWordSize > Size()) return nullptr;
    const std::size_t offset = entry + WordAt(entry);
    if (offset >= Size() || offset % sizeof(char16_t) != 0) return nullptr;
    const StringView rest(reinterpret_cast<const char16_t*>(bytes_ + offset),
                          (Size() - offset) / sizeof(char16_t));
    return rest.find(u'\0') == StringView::npos ? nullptr : rest.data();
  }

 private:
  static constexpr std::size_t kWordSize = sizeof(std::uint32_t);
  static constexpr std::size_t kHeaderSize = 2 * kWordSize;
  static constexpr std::uint32_t kStamp = 1749;
  static constexpr std::uint32_t kMessageCount = 1744;

  std::uint32_t Size() const { return WordAt(0); }

  std::uint32_t WordAt(std::size_t offset) const {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes_ + offset, sizeof word);
    return word;
  }

  const std::byte* bytes_;
};

constexpr char16_t kBuiltIn[] = {
#include "core/common/builtin_catalogue.inc"
};

constinit std::atomic<const void*> current = kBuiltIn;
constinit std::atomic<bool> loaded = false;

// What the module holds of the resource library.
struct Resources {
  ~Resources() {
    // No event may arrive, and no lookup subscribe again, while the rest is taken apart.
    loaded = true;
    if (subscribed) ResourceApi::UnsubscribeLanguageEvents(OnLanguageChanged);
    UnloadMessageCatalogues();
    if (auto* handle = module.exchange(nullptr)) ResourceApi::CloseModule(handle);
  }

  std::atomic<bool> subscribed = false;
  std::atomic<ResourceApi::ModuleHandle*> module = nullptr;
  std::mutex mutex;  // Guards `files`.
  std::vector<std::unique_ptr<std::uint8_t[]>> files;
};
COMMON_MODULE_LIFETIME Resources resources;

void Subscribe() {
  const int saved_errno = errno;
  resources.subscribed = true;
  try {
    ResourceApi::SubscribeLanguageEvents(OnLanguageChanged);
  } catch (const std::bad_alloc&) {
    // This lookup is answered in English, and the next one tries again.
  }
  errno = saved_errno;
}

}  // namespace

const char16_t* GetMessageText(MessageRef message) {
  if (!loaded) Subscribe();
  const char16_t* text = MessageCatalogue(current).Find(message);
  if (!text) text = MessageCatalogue(kBuiltIn).Find(message);
  return text ? text : u"";
}

bool IsCatalogueText(const void* text) noexcept { return MessageCatalogue(current).Contains(text); }

void OnLanguageChanged() {
  LoadMessageCatalogue();
  loaded = true;
}

void LoadMessageCatalogue() {
  std::uint32_t size = 0;
  std::unique_ptr<std::uint8_t[]> file(
      ResourceApi::LoadFile(OpenOwnResourceModule(), kCatalogueFile, nullptr, &size));
  if (!file || !MessageCatalogue::IsAcceptable(file.get(), size)) {
    current = kBuiltIn;
    return;
  }
  const std::lock_guard lock(resources.mutex);
  current = resources.files.emplace_back(std::move(file)).get();
}

void UnloadMessageCatalogues() {
  const std::lock_guard lock(resources.mutex);
  current = kBuiltIn;
  resources.files.clear();
}

ResourceApi::ModuleHandle* OpenOwnResourceModule() {
  if (auto* published = resources.module.load()) return published;
  // The resource library expects this call first; what it answers is not ours to use.
  ResourceApi::OpenModule(nullptr);
  if (auto* published = resources.module.load()) return published;

  auto* const opened = ResourceApi::OpenModule(GetOwnModulePathWide().c_str());
  ResourceApi::ModuleHandle* published = nullptr;
  if (!opened || resources.module.compare_exchange_strong(published, opened)) return opened;
  ResourceApi::CloseModule(opened);
  return published;
}

}  // namespace Common
