/*
 * Converts file names between native bytes and UTF-16 in both directions, where a byte that is not
 * valid UTF-8 becomes the character 0xF800 plus its value, such as U+F8FF for 0xFF.
 */
#include "core/file/unix/file_name_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace FileNameCodec {
namespace {

TEST(FileNameCodec, ConvertsBothWaysAndEscapesWhatItCannotDecode) {
  // Bytes that validly encode U+F880 to U+F8FF are escaped one by one; decoded plainly, U+F880
  // would come back as the single byte 0x80.
  const struct {
    std::string native;
    Common::String name;
  } cases[] = {
      {"", u""},
      {"plain.txt", u"plain.txt"},
      {"\xC3\xA9\xF0\x9F\x98\x80", u"\u00E9\U0001F600"},
      {"f\xFFo", u"f\uF8FFo"},
      {"\xC3\xA9\xA0\xC3\xA9", u"\u00E9\uF8A0\u00E9"},
      {"x\xE2\x82", u"x\uF8E2\uF882"},
      {"\xED\xA0\x80", u"\uF8ED\uF8A0\uF880"},
      // Names that really hold the first escape, the last, and their neighbours.
      {"\xC3\xA9\xEF\xA2\x80", u"\u00E9\uF8EF\uF8A2\uF880"},
      {"\xEF\xA3\xBFx", u"\uF8EF\uF8A3\uF8BFx"},
      {"\xEF\xA1\xBF\xEF\xA4\x80", u"\uF87F\uF900"},
  };
  for (const auto& [native, name] : cases) {
    EXPECT_EQ(ToUtf16(native), name);
    EXPECT_EQ(ToNative(name), native);
  }
}

TEST(FileNameCodec, GivesNothingForALoneSurrogate) {
  // One bad unit empties the whole name. The z also ends the hexadecimal escape.
  EXPECT_EQ(ToNative(u"a\xD800z"), "");
  EXPECT_EQ(ToNative(u"a\uF8FF\xD800"), "");
  EXPECT_EQ(ToNative(u"\xDC00"), "");
}

TEST(FileNameCodec, LosesNoByteString) {
  constexpr std::string_view kBytes = "a\x80\x9F\xA0\xA2\xA3\xBF\xC0\xC3\xE2\xED\xEF\xF0\xF4\xFF";
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(1);
  for (int i = 0; i < 20'000; ++i) {
    std::string native(random() % 80, 0);
    for (char& byte : native) byte = kBytes[random() % kBytes.size()];
    ASSERT_EQ(ToNative(ToUtf16(native)), native);
  }
}

}  // namespace
}  // namespace FileNameCodec
