#include "enterprise/serialize/obscurer.h"

#include <gmock/gmock.h>
#include <nettle/base64.h>
#include <nettle/blowfish.h>
#include <nettle/cfb.h>

#include <cstdlib>
#include <numeric>
#include <string>

#include "enterprise/serialize/base64.h"
#include "enterprise/serialize/blowfish.h"
#include "support/errors.h"

namespace Serialization {
namespace {

constexpr char kKey[] = "0123456789abcXYZ";
constexpr char kVector[] = "FEDCBA9876543a10";

Bytes Hex(const std::string& digits) {
  Bytes bytes;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

Blowfish::Block HexBlock(const std::string& digits) {
  Blowfish::Block block{};
  std::copy_n(Hex(digits).begin(), block.size(), block.begin());
  return block;
}

Bytes Counting(std::size_t size, std::uint8_t first) {
  Bytes bytes(size);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

Bytes NettleEncrypt(const Bytes& key, Bytes data) {
  blowfish_ctx context;
  blowfish_set_key(&context, key.size(), key.data());
  nettle_cipher_func* const encrypt = [](const void* ctx, std::size_t size, std::uint8_t* out,
                                         const std::uint8_t* in) {
    blowfish_encrypt(static_cast<const blowfish_ctx*>(ctx), size, out, in);
  };
  cfb_encrypt(&context, encrypt, BLOWFISH_BLOCK_SIZE, Hex(kVector).data(), data.size(), data.data(),
              data.data());
  return data;
}

// What another process with the same settings makes of these bytes.
Common::String ObscuredElsewhere(const Bytes& plain) {
  const Bytes encrypted = NettleEncrypt(Bytes(kKey, kKey + 17), plain);
  std::string text(BASE64_ENCODE_RAW_LENGTH(encrypted.size()), '\0');
  base64_encode_raw(text.data(), encrypted.size(), encrypted.data());
  return Common::WidenText(text);
}

Bytes Utf16Bytes(const Common::String& text) {
  const auto* const begin = reinterpret_cast<const std::uint8_t*>(text.data());
  return {begin, begin + 2 * text.size()};
}

TEST(Blowfish, MatchesThePublishedVectors) {
  const struct {
    const char *key, *plain, *cipher;
  } cases[] = {
      {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
      {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
      {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
      {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
      {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
      {"F0E1D2C3B4A5968778695A4B3C2D1E0F00", "FEDCBA9876543210", "03429E838CE2D14B"},
  };
  for (const auto& [key, plain, cipher] : cases) {
    EXPECT_EQ(Blowfish(Hex(key)).EncryptBlock(HexBlock(plain)), HexBlock(cipher)) << key;
  }

  constexpr char kText[] = "7654321 Now is the time for ";
  Bytes data(std::begin(kText), std::end(kText));
  Blowfish(Hex("0123456789ABCDEFF0E1D2C3B4A59687")).EncryptCfb(HexBlock("FEDCBA9876543210"), data);
  EXPECT_EQ(data, Hex("E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3"));
}

TEST(Blowfish, AgreesWithNettleOnKeysAndDataOfManyLengths) {
  for (std::size_t size = 8; size <= 56; ++size) {
    const Bytes key = Counting(size, 0xF0);
    const Bytes plain = Counting(size - 7, 0x7A);
    Bytes data = plain;
    Blowfish(key).EncryptCfb(HexBlock(kVector), data);
    EXPECT_EQ(data, NettleEncrypt(key, plain)) << size;
    Blowfish(key).DecryptCfb(HexBlock(kVector), data);
    EXPECT_EQ(data, plain) << size;
  }
}

TEST(Base64, DecodesStrictly) {
  EXPECT_EQ(DecodeBase64("+/8A"), Hex("FBFF00"));
  EXPECT_EQ(DecodeBase64(" Zm\t8\r\n= "), Hex("666F"));
  EXPECT_EQ(DecodeBase64("Zg= ="), Hex("66"));
  for (const char* text : {"Zg", "Zg=", "Zm8", "Z===", "====", "Zg==Zg==", "Zm=8",
                           "Zm9v====", "Zm9-", "Zm9\xF6", "Zm\v9v"}) {
    EXPECT_EQ(DecodeBase64(text), std::nullopt) << text;
  }
}

class ObscurerTest : public testing::Test {
 protected:
  ObscurerTest() { Configure(kKey, kVector); }
  ~ObscurerTest() override { Configure(nullptr, nullptr); }

  static void Configure(const char* key, const char* vector) {
    key ? setenv("TARVOLIN_OBSCURER_KEY", key, 1) : unsetenv("TARVOLIN_OBSCURER_KEY");
    vector ? setenv("TARVOLIN_OBSCURER_IV", vector, 1) : unsetenv("TARVOLIN_OBSCURER_IV");
  }

  const Obscurer& obscurer_ = GetObscurer();
};

TEST_F(ObscurerTest, WritesAndReadsWhatAnotherProcessWould) {
  for (const Common::String text : {u"", u"a", u"ab", u"pässwörd \U0001F511"}) {
    const Common::String obscured = obscurer_.Obscure(text);
    EXPECT_EQ(obscured, ObscuredElsewhere(Utf16Bytes(u"[obscured]:" + text)));
    EXPECT_EQ(obscurer_.Unobscure(obscured), text);
  }
  EXPECT_EQ(obscurer_.Unobscure(ObscuredElsewhere(Utf16Bytes(u"any marker:text"))), u"text");
}

TEST_F(ObscurerTest, MalformedInputGivesAnEmptyText) {
  const Common::String inputs[] = {
      u"",
      u" \n",
      obscurer_.Obscure(u"text") + u"!",
      ObscuredElsewhere(Counting(27, 1)),
      ObscuredElsewhere(Utf16Bytes(u"short")),
  };
  for (const Common::String& input : inputs) EXPECT_EQ(obscurer_.Unobscure(input), u"");
}

TEST_F(ObscurerTest, NamesASettingThatIsMissingOrMalformedWithoutShowingIt) {
  const struct {
    const char *key, *vector;
    Common::String named;
  } cases[] = {
      {nullptr, kVector, u"KEY"},
      {"0123456789abcXY", kVector, u"KEY"},
      {"0123456789abcXY!", kVector, u"KEY"},
      {kKey, nullptr, u"IV"},
      {kKey, "FEDCBA987654321G", u"IV"},
      {kKey, "FEDCBA98765432100", u"IV"},
  };
  for (const auto& [key, vector, named] : cases) {
    Configure(key, vector);
    const Common::Error error = Testing::ErrorOf([&] { obscurer_.DecryptBytes({1}); });
    EXPECT_EQ(error.Code(), Errors::BadSetting);
    EXPECT_EQ(error.Message(),
              u"The setting 'TARVOLIN_OBSCURER_" + named + u"' is missing or malformed.");
    EXPECT_EQ(obscurer_.EncryptBytes({}), Bytes());
  }
}

}  // namespace
}  // namespace Serialization
