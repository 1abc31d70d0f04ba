#include "core/common/text.h"

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <optional>
#include <set>

#include "core/common/format_message.h"
#include "core/common/guid.h"
#include "core/common/wildcard.h"
#include "support/trace_recorder.h"

namespace Common {
namespace {

using namespace std::string_literals;

TEST(Utf8, ConvertsBothWays) {
  const struct {
    std::string bytes;
    String units;
  } cases[] = {
      {"a\x7F", u"a\x7F"},
      {"\xC2\x80\xDF\xBF", u"\u0080\u07FF"},
      {"\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},
      {"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", u"\U0001F600\U0010FFFF"},
      {"\xED\xA0\x80z", u"\xD800z"},
  };
  // The padding moves each case through every place of the decoder's blocks.
  for (std::size_t padding = 0; padding <= 33; ++padding) {
    for (const auto& [bytes, units] : cases) {
      const std::string narrow = std::string(padding, '<') + bytes + std::string(33 - padding, '>');
      const String wide = String(padding, u'<') + units + String(33 - padding, u'>');
      String decoded = u"old";
      EXPECT_TRUE(Utf8ToUtf16(decoded, narrow.c_str()));
      EXPECT_EQ(decoded, wide);
      EXPECT_EQ(ToUtf8(wide), narrow);
    }
  }
}

TEST(Utf8, ReportsInvalidAndOverlongSequences) {
  const struct {
    const char* bytes;
    String units;
  } cases[] = {
      {"\xC0\x80", u"\0"s},
      {"\xE0\x81\x81", u"A"},
      {"\xF0\x8F\xBF\xBF", u"\uFFFF"},
      {"\xFF", u"\uFFFD"},
      {"\xE2\x82", u"\uFFFD\uFFFD"},
      {"\xE2(\xA1", u"\uFFFD(\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD"},
  };
  for (const auto& [bytes, units] : cases) {
    String decoded;
    EXPECT_FALSE(Utf8ToUtf16(decoded, bytes));
    EXPECT_EQ(decoded, units);
  }
}

TEST(Utf8, StopsAtTheLimitOrTheFirstZero) {
  String wide;
  EXPECT_FALSE(Utf8ToUtf16(wide, "a\xC3\xA9", 2));
  EXPECT_EQ(wide, u"a\uFFFD");
  std::string narrow;
  Utf16ToUtf8(narrow, u"\U0001F600", 1);
  EXPECT_EQ(narrow, "\xED\xA0\xBD");
  EXPECT_EQ(FromUtf8("a\0b"s), u"a");
  EXPECT_EQ(ToUtf8(u"a\0b"s), "a");
}

TEST(ParseUnsignedText, ReadsDecimalAndMarkedHexadecimal) {
  const struct {
    const char16_t* text;
    std::optional<std::uint64_t> expected;
    std::uint8_t radix = 10;
  } cases[] = {
      {u" 42  ", 42},
      {u"0x1F", 31},
      {u"00X1f", 31},
      {u"1Fh ", 31},
      {u"4 2", {}},
      {u"0x", {}},
      {u"", {}},
      {u"h", {}},
      {u"0x1h", {}},
      {u"0x0x1", {}},
      {u"1F", {}},
      {u"-1", {}},
      {u"18446744073709551615", ~0ULL},
      {u"18446744073709551616", {}},
      // The largest digit is one below the radix.
      {u"129", 129},
      {u"12a", {}},
      {u"0x1g", {}},
      {u"1gh", {}},
      {u"1f", 31, 16},
      {u"1g", {}, 16},
      {u"17", 15, 8},
      {u"18", {}, 8},
  };
  for (const auto& [text, expected, radix] : cases) {
    std::uint64_t value = 0;
    EXPECT_EQ(ParseUnsignedText(value, text, radix) ? std::optional(value) : std::nullopt, expected)
        << ToUtf8(text) << " in base " << +radix;
  }
}

TEST(FormatMessage, FillsPlaceholdersUpToTheFirstWithoutAnArgument) {
  const struct {
    String text, expected;
  } cases[] = {
      {u"{1} of {0}", u"{0} of x"},
      {u"{0} {2} {0}", u"x {2} {0}"},
      {u"{a} {} {1 {{00}", u"{a} {} {1 {x"},
      {u"{4294967296} {0}", u"{4294967296} {0}"},
      {u"{18446744073709551616}", u"{18446744073709551616}"},
      {u"{0", u"{0"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(FormatMessage(text, {u"x", u"{0}"}), expected);
  }
}

TEST(WildcardMatch, BacktracksOverTheLastRun) {
  const struct {
    String pattern, text;
    bool matches;
  } cases[] = {
      {u"a%c", u"ac", true}, {u"a%c", u"abbc", true}, {u"a%c", u"abd", false},
      {u"_b", u"ab", true},  {u"_b", u"b", false},    {u"", u"any", true},
      {u"%", u"", true},     {u"%a", u"aa", true},    {u"%a%b", u"ba%ab", true},
      {u"a", u"A", false},   {u"a%%", u"a", true},    {u"a", u"ab", false},
  };
  for (const auto& [pattern, text, matches] : cases) {
    EXPECT_EQ(WildcardMatch(text, pattern, u'%', u'_'), matches) << ToUtf8(pattern + u" " + text);
  }
}

TEST(Guid, TextFollowsTheFieldsAndAFailedParseChangesNothing) {
  const auto guid = std::bit_cast<Guid>(
      std::array<std::uint8_t, 16>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  EXPECT_EQ(FormatGuid(guid), "03020100-0504-0706-0809-0A0B0C0D0E0F");

  const Testing::TraceRecorder traces;
  Guid parsed;
  EXPECT_TRUE(ParseGuid(parsed, " 3020100-504-0706-0809-0a0b0c0d0e0f}"));
  EXPECT_FALSE(ParseGuid(parsed, "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFF"));
  EXPECT_FALSE(ParseGuid(parsed, nullptr));
  EXPECT_EQ(parsed, guid);
  EXPECT_THAT(traces.Assertions(), testing::ElementsAre("t"));
}

// Over several of the blocks of random bytes that they are taken from.
TEST(Guid, GeneratedOnesAreOfVersionFourAndDiffer) {
  std::set<Guid> made;
  for (int i = 0; i < 200; ++i) {
    Guid guid;
    ASSERT_TRUE(GenerateGuid(guid));
    EXPECT_THAT(FormatGuid(guid), testing::MatchesRegex(".{14}4.{4}[89AB].{16}"));
    made.insert(guid);
  }
  EXPECT_EQ(made.size(), 200U);
}

// The child does not make the GUID that its parent makes next, from the bytes it inherited.
TEST(Guid, AForkedChildMakesOthersThanItsParent) {
  Guid parents;
  ASSERT_TRUE(GenerateGuid(parents));
  std::array<int, 2> pipe_ends{};
  ASSERT_EQ(pipe(pipe_ends.data()), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Guid childs;
    GenerateGuid(childs);
    _exit(write(pipe_ends[1], &childs, sizeof childs) == sizeof childs ? 0 : 1);
  }
  close(pipe_ends[1]);
  ASSERT_TRUE(GenerateGuid(parents));
  Guid childs;
  EXPECT_EQ(read(pipe_ends[0], &childs, sizeof childs), static_cast<ssize_t>(sizeof childs));
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  EXPECT_NE(childs, parents);
}

}  // namespace
}  // namespace Common
