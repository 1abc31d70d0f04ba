/*
 * Checks the binary XML form against hand-written bytes. Documents of two versions are parsed and
 * compared as one-line outlines, and trees are written and compared with exact bytes or read back.
 * Further tests feed it truncated, miscounted, deeply nested and oversized input, and watch
 * errors, recorded assertions, allocations and running time. Literals with a zero byte inside
 * carry the s suffix, because a plain literal would end at that byte.
 */
#include "core/xml/binary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/xml/documents.h"
#include "support/allocations.h"
#include "support/trace_recorder.h"

namespace Testing {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// Octal escapes, which cannot run on into the letters behind them.
const std::string kVersion1 = "BXML\1\1";
const std::string kVersion2 = "BXML\2\1";

// Both are a{k=v}[x|a[]|y].
const std::string kSample1 = kVersion1 + "\0\1a\1\1\1k\1v\2\1x"s + "\0\0\1\0"s + "\1y";
// In version 2, name indices start at 1 and a zero ends the attributes, and later the children.
// Lengths are doubled, so \2v is the one byte v.
const std::string kSample2 = kVersion2 + "\1\1a\2\1k\2v\0\2x"s + "\1\0\0\0"s + "\2y\0"s;

TEST(BinaryXml, WritesEachNameOnceAndLengthsAsVarints) {
  auto root = std::make_unique<xml_tag>("file");
  // Version 1 after the header: name index 0, not yet in the table and so followed by length 4 and
  // the name, then 0 attributes, 1 text, length 0.
  EXPECT_EQ(WriteXml(root, 15), kVersion1 + "\0\4file\0\1\0"s);

  // Seven bits a byte, lowest first, with the high bit set on all but the last: 300 is 44 + 2 *
  // 128, so AC 02.
  const struct {
    std::size_t size;
    std::string varint;
  } cases[] = {{127, "\x7F"}, {128, "\x80\x01"}, {300, "\xAC\x02"}};
  for (const auto& [size, varint] : cases) {
    root->Text[0].assign(size, u'x');
    EXPECT_EQ(WriteXml(root, 8), kVersion1 + "\0\4file\0\1"s + varint + std::string(size, 'x'));
  }

  // The second a is written as index 0 alone, and the text after it ends at the zero character,
  // leaving y.
  EXPECT_EQ(WriteXml(ParseXml("<a k='v'>x<a/>y&#0;cut</a>").root, 8), kSample1);
}

TEST(BinaryXml, RefusesToWriteMoreAttributesThanItCanCount) {
  const auto root = std::make_unique<xml_tag>("a");
  xml_tag& child = AppendChild(*root, "b");
  // 255 attributes still survive the round trip; the 256th makes the writer fail.
  for (int i = 0; i < 255; ++i) child.SetAttribute('k' + std::to_string(i), u"v");
  EXPECT_EQ(ParseXml(WriteXml(root, 8)).Summary(), Outline(*root));

  child.SetAttribute("one_more", u"v");
  MemoryOutput output;
  WriteXmlDocument(root, output, 8);
  EXPECT_EQ(output.TakeError().Code(), 0x40003U);
  EXPECT_FALSE(WriteBinaryXml(*root, output));
}

TEST(BinaryXml, ReadsBothVersions) {
  // An index outside the table, even 0xFFFFFFFF, introduces a name. In version 2 a text of odd
  // length, such as \7raw, is passed over: 7 / 2 gives the 3 bytes to skip. An unknown version or
  // a varint of six bytes is refused at 1:1.
  const struct {
    std::string document, summary;
  } cases[] = {
      {kSample1, "a{k=v}[x|a[]|y]"},
      {kSample2, "a{k=v}[x|a[]|y]"},
      {kVersion1 + "\377\377\377\377\17\1a\0\1\1\377"s, "a[\\65533;]"},
      {kVersion1 + "\0\1a\2\0\1x\0\1y\1\0"s, "a{a=x}[]"},
      {kVersion2 + "\1\1a\0\7raw\0"s, "a[]"},
      {kVersion2 + "\1\1a\2\1k\2v\0\7raw\0"s, "a{k=v}[]"},
      {kVersion2 + "\0"s, "no root"},
      {"BXML\3\1\0\1a\0\1\0"s, "1:1"},
      {kVersion1 + "\200\200\200\200\200\0\1a\0\1\0"s, "1:1"},
  };
  for (const auto& [document, summary] : cases) {
    EXPECT_EQ(ParseXml(document).Summary(), summary);
    // One byte a read makes every longer item span several reads.
    EXPECT_EQ(ParseXml(document, 1).Summary(), summary);
  }
}

// A version 2 root whose `elements` children have `attributes` attributes each, every name new and
// all of them in descending order.
std::string ManyAttributes(int elements, int attributes) {
  const auto varint = [](std::uint32_t value) {
    std::string bytes;
    for (; value > 0x7F; value >>= 7) bytes += static_cast<char>(value | 0x80);
    return bytes + static_cast<char>(value);
  };
  std::string document = kVersion2 + "\1\1r\0\0"s;
  // Indices 1 and 2 belong to r and c, so the first attribute name gets 3. While index is still 3,
  // c has to be spelled out.
  std::uint32_t index = 3;
  for (int name = elements * attributes; name > 0;) {
    document += index == 3 ? "\2\1c" : "\2";
    for (int i = 0; i < attributes; ++i, --name) {
      std::array<char, 16> text{};
      // Zero padding keeps each name at 7 characters and makes sorted order match numeric order.
      std::snprintf(text.data(), text.size(), "n%06d", name);
      document += varint(index++) + "\7" + text.data() + "\2v";
    }
    // Ends the attributes, gives an empty text, ends the child's own children, then gives the
    // root's empty text after the child.
    document += "\0\0\0\0"s;
  }
  return document + "\0"s;
}

TEST(BinaryXml, SortsTheAttributesOfAnElementOnceAndKeepsTheFirstOfARepeatedName) {
  const std::string repeated = kVersion2 + "\1\1a\2\1c\2x\1\2y\2\2z\3\1b\2w\0\0\0"s;
  EXPECT_EQ(ParseXml(repeated).Summary(), "a{a=y}{b=w}{c=x}[]");
  // Without the last three zeros the attribute list never ends, yet the partial tree must already
  // hold it sorted and without the repeat.
  const ParsedXml cut = ParseXml(repeated.substr(0, repeated.size() - 3));
  EXPECT_FALSE(cut.accepted);
  EXPECT_EQ(Outline(*cut.root), "a{a=y}{b=w}{c=x}[]");

  // Both documents hold 80,000 attributes in all, so only their spread over elements differs.
  const std::string gathered = ManyAttributes(1, 80'000);
  const std::string spread = ManyAttributes(800, 100);
  EXPECT_LT(CostRatio([&] { ParseXml(gathered); }, [&] { ParseXml(spread); }, 10), 10);
  EXPECT_EQ(FirstChildAttributes(gathered), "80000 from n000001 to n080000");
}

TEST(BinaryXml, ReadsExactlyItsOwnBytes) {
  const TraceRecorder traces;
  for (const std::string& document : {kSample1, kSample2}) {
    const std::string followed = document + "next";
    MemoryInput whole(followed);
    EXPECT_TRUE(ParseXml(whole).accepted);
    EXPECT_EQ(whole.rest, "next");

    // Starts at 4 to keep the BXML mark whole; every shorter cut from there on must give the same
    // error.
    for (std::size_t size = 4; size < document.size(); ++size) {
      MemoryInput cut(std::string_view(document).substr(0, size));
      EXPECT_FALSE(ParseXml(cut).accepted) << size;
      EXPECT_EQ(cut.LastError().Code(), 0x40002U) << size;
    }
  }
  EXPECT_THAT(traces.Assertions(), IsEmpty());
}

TEST(BinaryXml, ReportsOddCountsAndGoesOn) {
  const TraceRecorder traces;
  EXPECT_EQ(ParseXml(kVersion1 + "\0\1a\0\0"s).Summary(), "a[]");
  EXPECT_EQ(ParseXml(kVersion2 + "\1\1a\1\5xy\0\0\0"s).Summary(), "a{a=xy}[]");

  const auto broken = ParseXml("<a><b/></a>").root;
  // One child now stands with no texts around it, where two are expected; the writer reports that
  // and supplies empty ones.
  broken->Text.clear();
  EXPECT_EQ(ParseXml(WriteXml(broken, 8)).Summary(), "a[|b[]|]");

  EXPECT_THAT(traces.Assertions(), ElementsAre("textCount", "(textLength & 1) == 0",
                                               "tag->Text.size() == (tag->Children.size() + 1)"));
}

TEST(BinaryXml, BoundsTheNesting) {
  for (const std::size_t depth : {1024, 1025, 500'000}) {
    // Each repeat gives 0 attributes, 2 texts, an empty first text and the child's name index. The
    // closing zeros are the innermost text and one text after each of the depth - 1 children.
    const std::string version1 =
        kVersion1 + "\0\1a"s + Repeat("\0\2\0\0"s, depth - 1) + "\0\1"s + Repeat("\0"s, depth);
    // Closing takes depth ends of children and depth - 1 texts between them, hence 2 * depth - 1
    // zeros.
    const std::string version2 =
        kVersion2 + "\1\1a\0\0"s + Repeat("\1\0\0"s, depth - 1) + Repeat("\0"s, 2 * depth - 1);
    EXPECT_EQ(ParseXml(version1).accepted, depth == 1024) << depth;
    EXPECT_EQ(ParseXml(version2).accepted, depth == 1024) << depth;
  }
}

TEST(BinaryXml, BelievesNoLengthOrCountBeyondTheInput) {
  // Decodes to 0xFFFFFFFE. It is even, so version 2 takes it as a kept text of 0x7FFFFFFF bytes.
  const std::string huge = "\376\377\377\377\17";
  for (const std::string& document : {
           kVersion1 + "\0"s + huge + "name",
           kVersion1 + "\0\1a\0\1"s + huge + "text",
           kVersion1 + "\0\1a\0"s + huge,
           kVersion2 + "\1\1a\0"s + huge + "text",
       }) {
    const AllocationWatch watch;
    EXPECT_FALSE(ParseXml(document).accepted);
    EXPECT_LT(watch.Largest(), 100'000U);
    EXPECT_LT(watch.Count(), 50U);
  }
}

TEST(BinaryXml, RefusesALongNameRepeatedIntoAHugeTree) {
  const std::string name = "\200\200\1" + std::string(16384, 'n');
  // 16385 texts around 16384 children, each only five bytes but repeating a name of 16384 bytes:
  // under 100 KB of input would grow to 256 MB of names.
  const std::string children = "\201\200\1\0"s + Repeat("\0\0\1\0\0"s, 16384);
  const ParsedXml parsed = ParseXml(kVersion1 + "\0"s + name + "\0"s + children);
  EXPECT_FALSE(parsed.accepted);
  EXPECT_LT(parsed.root->Children.size(), 300U);
}

}  // namespace
}  // namespace Testing
