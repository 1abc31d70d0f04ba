#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "enterprise/serialize/base64.h"
#include "enterprise/serialize/blowfish.h"
#include "enterprise/serialize/obscurer.h"

namespace Serialization {
namespace {

constexpr Common::SourceFile kSource{"enterprise/serialize/blowfish_obscurer"};

// Stands in front of each text. Readers drop that many units without looking at them.
constexpr Common::StringView kMarker = u"[obscured]:";
static_assert(kMarker.size() == 11);

constexpr std::size_t kSettingLength = 16;
constexpr std::string_view kHexadecimalDigits = "0123456789ABCDEFabcdef";
constexpr std::string_view kLettersAndDigits =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The error names the setting and never shows its value.
std::string_view ReadSetting(const char* name, std::string_view alphabet) {
  const char* const setting = std::getenv(name);
  const std::string_view value = setting ? setting : "";
  if (value.size() != kSettingLength || value.find_first_not_of(alphabet) != value.npos) {
    throw Common::Error(Errors::BadSetting, Common::FormatMessageOneArg(Messages::BadSetting, name),
                        kSource.At("ReadSetting", __LINE__));
  }
  return value;
}

Blowfish MakeCipher() {
  const std::string_view setting = ReadSetting("TARVOLIN_OBSCURER_KEY", kLettersAndDigits);
  std::array<std::uint8_t, kSettingLength + 1> key{};  // The terminating zero is part of the key.
  std::copy(setting.begin(), setting.end(), key.begin());
  return Blowfish(key);
}

Blowfish::Block ReadVector() {
  const char* digits = ReadSetting("TARVOLIN_OBSCURER_IV", kHexadecimalDigits).data();
  Blowfish::Block vector{};
  for (std::uint8_t& byte : vector) digits = std::from_chars(digits, digits + 2, byte, 16).ptr;
  return vector;
}

Bytes ToLittleEndian(Common::StringView text) {
  Bytes bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

Common::String FromLittleEndian(const Bytes& bytes) {
  Common::String text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  }
  return text;
}

class BlowfishObscurer final : public Obscurer {
 public:
  Common::String Obscure(const Common::String& text) const override {
    const Bytes plain = ToLittleEndian(Common::String(kMarker) + text);
    return Common::WidenText(EncodeBase64(EncryptBytes(plain)));
  }

  Common::String Unobscure(const Common::String& obscured) const override {
    const std::optional<Bytes> encrypted = DecodeBase64(Common::NarrowText(obscured));
    if (!encrypted || encrypted->size() % 2 != 0) return {};
    return FromLittleEndian(DecryptBytes(*encrypted)).erase(0, kMarker.size());
  }

  Bytes EncryptBytes(const Bytes& bytes) const override {
    Bytes result = bytes;
    if (!result.empty()) MakeCipher().EncryptCfb(ReadVector(), result);
    return result;
  }

  Bytes DecryptBytes(const Bytes& bytes) const override {
    Bytes result = bytes;
    if (!result.empty()) MakeCipher().DecryptCfb(ReadVector(), result);
    return result;
  }
};

constinit const BlowfishObscurer kObscurer;

}  // namespace

const Obscurer& GetObscurer() { return kObscurer; }

}  // namespace Serialization
