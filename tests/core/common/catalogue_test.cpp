// This program is its own resource library, so that it can hand the catalogue any bytes.

#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/common/messages.h"
#include "core/common/text.h"
#include "ext/include/resources/resource_api.h"

namespace {

std::string file;
ResourceApi::LanguageCallback subscriber = nullptr;

}  // namespace

namespace ResourceApi {

void SubscribeLanguageEvents(LanguageCallback callback) {
  subscriber = callback;
  errno = EIO;
}
void UnsubscribeLanguageEvents(LanguageCallback) {}
ModuleHandle* OpenModule(const char16_t*) { return nullptr; }
void CloseModule(ModuleHandle*) {}

std::uint8_t* LoadFile(ModuleHandle*, const char* name, const char*, std::uint32_t* size) {
  EXPECT_STREQ(name, "qado_backup_command_addon.msg");
  if (file.empty()) return nullptr;
  *size = file.size();
  auto* const block = new std::uint8_t[*size];
  std::copy(file.begin(), file.end(), block);
  return block;
}

}  // namespace ResourceApi

namespace Common {
namespace {

using namespace std::string_literals;

constexpr MessageRef kMessage{33};
constexpr StringView kEnglish = u"The metadata for group '{0}' has been saved.";

std::string Word(std::uint32_t value) { return {reinterpret_cast<const char*>(&value), 4}; }

// A catalogue that ends with the entry of kMessage and then `texts`.
std::string Catalogue(std::uint32_t distance, const std::string& texts,
                      std::uint32_t stamp = 1749) {
  const std::string body = std::string(4 * kMessage.number, '\0') + Word(distance) + texts;
  return Word(8 + body.size()) + Word(stamp) + body;
}

StringView TextAfterEvent(const std::string& bytes) {
  file = bytes;
  subscriber();
  return GetMessageText(kMessage);
}

TEST(MessageCatalogue, UsesOnlyWhatIsSoundOfAFileAndKeepsOldTextsReadable) {
  errno = ENOENT;
  EXPECT_EQ(GetMessageText(kMessage), kEnglish);
  EXPECT_EQ(errno, ENOENT);

  const std::string sound = Catalogue(4, "j\0a\0\0\0"s);
  const StringView translated = TextAfterEvent(sound);
  EXPECT_EQ(GetMessageText(Messages::InvalidFileObject), StringView(u"Invalid file object."));

  for (const std::string& unsound : {
           ""s,
           Word(7) + "\xD5\x06\0"s,
           sound + "xx",
           Catalogue(4, "j\0a\0\0\0"s, 1750),
           Catalogue(10, "j\0a\0\0\0"s),
           Catalogue(~0U - 3, "j\0a\0\0\0"s),
           Catalogue(5, "\0j\0\0\0\0"s),
           Catalogue(4, "j\0a\0\0"s),
       }) {
    EXPECT_EQ(TextAfterEvent(sound), u"ja");
    EXPECT_EQ(TextAfterEvent(unsound), kEnglish);
  }
  EXPECT_EQ(translated, u"ja");
  EXPECT_EQ(GetMessageText({1744}), StringView());
}

}  // namespace
}  // namespace Common
