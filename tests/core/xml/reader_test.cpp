/*
 * Feeds short and very large XML documents to the reader and compares the outcome as one string:
 * the outline of the tree if the document is accepted, or the line and column where reading
 * stopped if it is refused. An outline shows a tag as its name, its sorted attributes in braces
 * and, in square brackets, its texts and children split by bars. A newline appears there as
 * `\10;`. The table tests go through ExpectSummaries, which repeats each parse with reads of
 * different sizes; the others look at the tree, time, allocations or input errors directly.
 */
#include "core/xml/reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "core/xml/documents.h"
#include "support/allocations.h"
#include "support/errors.h"

namespace Testing {
namespace {

using namespace std::string_view_literals;

struct Case {
  // A view carries its length, so a document may contain a NUL: `"<a/>\0"sv` has five bytes, while
  // a view made from the plain literal would stop after four.
  std::string_view document;
  std::string_view summary;
};

// However the input is cut into reads.
void ExpectSummaries(std::initializer_list<Case> cases) {
  for (const auto& [document, summary] : cases) {
    // Reads of one byte split every multibyte character and longer token; the other sizes move the
    // cuts elsewhere, so what the reader carries from one read to the next is tried at different
    // points.
    for (const std::size_t piece : {kUnlimited, 1UL, 2UL, 3UL, 7UL}) {
      EXPECT_EQ(ParseXml(document, piece).Summary(), summary) << document << " by " << piece;
    }
  }
}

// Comments and processing instructions do not end the text around them: in the sixth document `x`
// and `y` join, and the spaces on both sides of `<?p?>` fold into one.
TEST(XmlReader, ReadsElementsAndSkipsOtherMarkup) {
  ExpectSummaries({
      {"\xEF\xBB\xBF<a/>", "a[]"},
      {"<_:a-b.9 ></_:a-b.9\n>", "_:a-b.9[]"},
      {"<a z = \n'\"1' b=\"'2\"c=''/>", "a{b='2}{c=}{z=\"1}[]"},
      {"<?xml ? ?>\n<!DOCTYPE a 'x'><!-- - -- --->\n<a/> <?p?><!---->\n", "a[]"},
      {"<a>x<!-- \xFF -->y <?p?> z</a>", "a[xy z]"},
      {"<a>x\x7F>]]></a>", "a[x\\127;>]]>]"},
  });
}

// A run of whitespace folds to one space and vanishes next to the start or end of its own tag, yet
// stays after a child, as in `<b/> y`. CDATA is not folded, but CR LF in it becomes a single LF.
TEST(XmlReader, FoldsWhitespace) {
  ExpectSummaries({
      {"<a> \r\n x \t y\n</a>", "a[x y]"},
      {"<a>x<b/> y</a>", "a[x|b[]| y]"},
      {"<a>\n<b/>\n<c></c>\n</a>", "a[|b[]| |c[]|]"},
      {"<a k='  x \n y &lt; '/>", "a{k=x y <}[]"},
      {"<a> <![CDATA[ x\r\n\t]y]]]> <![CDATA[<&]]> </a>", "a[ x\\10;\\9;]y] <&]"},
  });
}

// Once an element preserves space, `xml:space='default'` on a descendant does not undo it, and CR
// LF stays two characters. Attribute values are folded all the same: ` 1  2 ` reads as `1 2`.
TEST(XmlReader, PreservesWhitespaceInsideTheElementThatAsksAndNoFurther) {
  ExpectSummaries({
      {"<a xml:space='preserve' k=' 1  2 '> x  <b xml:space='default'>\r\n</b> </a>\r\n",
       "a{k=1 2}{xml:space=preserve}[ x  |b{xml:space=default}[\\13;\\10;]| ]"},
      {"<a xml:space='preserve'/>\r\n", "a{xml:space=preserve}[]"},
      {"<a><b xml:space='preserve'> </b>\n\n<c> </c></a>", "a[|b{xml:space=preserve}[ ]| |c[]|]"},
  });
}

// A character above U+FFFF becomes a surrogate pair: 0x10FFFF - 0x10000 = 0xFFFFF, whose halves of
// ten bits give 0xD800 + 0x3FF = 56319 and 0xDC00 + 0x3FF = 57343. A reference may name a lone
// surrogate, though the same character in raw bytes is refused.
TEST(XmlReader, DecodesReferencesAndUtf8) {
  ExpectSummaries({
      {"<a>&#65;&#x42;&#x4a;&#x4B;&#000000000000067;</a>", "a[ABJKC]"},
      {"<a>&lt;&gt;&amp;&apos;&quot;</a>", "a[<>&'\"]"},
      {"<a>&#0;&#xD800;&#x10FFFF;</a>", "a[\\0;\\55296;\\56319;\\57343;]"},
      {"<a>\xC2\x80\xEF\xBF\xBD\xF0\x90\x80\x80</a>", "a[\\128;\\65533;\\55296;\\56320;]"},
  });
}

// Lines and columns start at 1 and columns count bytes, so a second byte order mark stands at 1:4.
// A tab moves on to the next stop of eight: in ` x\t</b>` it stands in column 3 and the end tag in
// column 9.
TEST(XmlReader, TellsWhereAMalformedDocumentStops) {
  ExpectSummaries({
      {"", "1:1"},
      {"BXM", "1:1"},
      {" x<a/>", "1:2"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF<a/>", "1:4"},
      {"<!DOCTYPE a [ ]><a/>", "1:13"},
      {"<!DOCTYPEa><a/>", "1:1"},
      {"<!-- \x01 --><a/>", "1:6"},
      {"<a k='1' k='2'/>", "1:10"},
      {"<a z='1' b='2' z='3'/>", "1:16"},
      {"<a k/>", "1:5"},
      {"<a k=1/>", "1:5"},
      {"<a k='<'/>", "1:7"},
      {"<a\xC3\xA9/>", "1:3"},
      {"<a>\r\n x\t</b>", "2:9"},
      {"<a></a k>", "1:8"},
      {"<a></ a>", "1:4"},
      {"<a><b/>\n", "2:1"},
      {"<a/><b/>", "1:5"},
      {"<a/>x", "1:5"},
      {"<a/><", "1:5"},
      {"<a/>\0"sv, "1:5"},
      {"<a><![CDATA[\x02]]></a>", "1:13"},
      // References.
      {"<a>&nbsp;</a>", "1:4"},
      {"<a>&#;</a>", "1:4"},
      {"<a>&#X41;</a>", "1:4"},
      {"<a>&#6a;</a>", "1:4"},
      {"<a>&#65</a>", "1:4"},
      {"<a>&#x110000;</a>", "1:4"},
      {"<a>&#x100000041;</a>", "1:4"},
      {"<a>&#18446744073709551681;</a>", "1:4"},
      // Overlong, surrogate, noncharacter, too large, cut short, stray continuation.
      {"<a>xy\xC1\xBF</a>", "1:6"},
      {"<a>xy\xE0\x9F\xBF</a>", "1:6"},
      {"<a>xy\xED\xA0\x80</a>", "1:6"},
      {"<a>xy\xEF\xBF\xBE</a>", "1:6"},
      {"<a>xy\xF4\x90\x80\x80</a>", "1:6"},
      {"<a>xy\xE2\x82</a>", "1:6"},
      {"<a>\xC3\xA9\x80</a>", "1:6"},
  });
}

TEST(XmlReader, ReplacesTheOldTreeByWhatItCouldRead) {
  int line = 0;
  int column = 0;
  auto root = std::make_unique<xml_tag>("old");
  MemoryInput cut("<a k='v'>x<b>y");
  EXPECT_FALSE(ParseXmlDocument(root, cut, line, column));
  EXPECT_EQ(Outline(*root), "a{k=v}[x|b[y]|]");

  // Input without an element leaves a null root instead of the tree from the parse before.
  MemoryInput empty("");
  EXPECT_FALSE(ParseXmlDocument(root, empty, line, column));
  EXPECT_EQ(root, nullptr);
}

// A root whose `elements` children have `attributes` attributes each, all names in descending
// order.
std::string ManyAttributes(int elements, int attributes) {
  std::string document = "<r>";
  // `name` runs down across the elements, so no name occurs twice in the document.
  // ManyAttributes(2, 3) puts 6, 5, 4 in the first element and 3, 2, 1 in the second.
  for (int name = elements * attributes; name > 0;) {
    document += "<c";
    for (int i = 0; i < attributes; ++i, --name) {
      std::array<char, 32> attribute{};
      // Padding to six digits makes the order of the strings that of the numbers, as long as there
      // are fewer than a million names.
      std::snprintf(attribute.data(), attribute.size(), " n%06d='v'", name);
      document += attribute.data();
    }
    document += "/>";
  }
  return document + "</r>";
}

TEST(XmlReader, SortsTheAttributesOfATagOnceInAnyOrder) {
  EXPECT_EQ(Outline(*ParseXml("<a c='3' a='1' b='2'/>").root), "a{a=1}{b=2}{c=3}[]");

  const std::string gathered = ManyAttributes(1, 80'000);
  const std::string spread = ManyAttributes(800, 100);
  // Both documents hold the same 80,000 attributes. Work that is quadratic per tag would make the
  // ratio 80,000² / (800 × 100²) = 800, whereas sorting gives about log 80,000 / log 100, or 2.5.
  EXPECT_LT(CostRatio([&] { ParseXml(gathered); }, [&] { ParseXml(spread); }, 10), 10);
  EXPECT_EQ(FirstChildAttributes(gathered), "80000 from n000001 to n080000");
}

// Where a name comes again, with the attributes before it kept. However the input is cut, and
// whatever comes behind it in the tag.
TEST(XmlReader, RefusesTheFirstRepeatedNameWhereItStands) {
  const std::string many = ManyAttributes(1, 4'000);
  const struct {
    std::string document, position, kept;
  } cases[] = {
      {"<a k='1' k='2'/>", "1:10", "a{k=1}[]"},
      {"<a a='1' b='2' b='3'/>", "1:16", "a{a=1}{b=2}[]"},
      {"<a z='1' b='2' z='3'/>", "1:16", "a{b=2}{z=1}[]"},
      {"<a c='3' a='1' c='4' b='2'/>", "1:16", "a{a=1}{c=3}[]"},
      {"<a b='1' a='1' b='2' a='2'/>", "1:16", "a{a=1}{b=1}[]"},
      {"<a x='1' y='1' x='2' x='3' y='2'/>", "1:16", "a{x=1}{y=1}[]"},
      {"<a k='1' k/>", "1:10", "a{k=1}[]"},
      {"<a a='1' k/>", "1:11", "a{a=1}[]"},
      {"<a b='1' a='1' k/>", "1:17", "a{a=1}{b=1}[]"},
      {"<a k='1' k='2' \x01/>", "1:10", "a{k=1}[]"},
      {"<a k='1' k='2' m='<'/>", "1:10", "a{k=1}[]"},
      {"<a k='1' k='2' m='v", "1:10", "a{k=1}[]"},
      {"<a b='1' k='1'\n\tk='2'/>", "2:9", "a{b=1}{k=1}[]"},
      {"<r>" + many.substr(3, many.size() - 9) + " n002000='w'/></r>", "1:48007",
       "r[|c{n000001=v}"},
  };
  // A repeated name takes precedence over faults behind it, such as a missing value, a control
  // character or the end of the input. In the long case `substr` cuts off `<r>` and `/></r>`;
  // `<r><c` and 4,000 attributes of 12 bytes end at column 48,005, so after a space the repeated
  // name stands at 48,007.
  for (const auto& [document, position, kept] : cases) {
    for (const std::size_t piece : {kUnlimited, 1UL, 7UL}) {
      const ParsedXml parsed = ParseXml(document, piece);
      EXPECT_EQ(parsed.Summary(), position) << document << " by " << piece;
      ASSERT_NE(parsed.root, nullptr);
      EXPECT_TRUE(Outline(*parsed.root).starts_with(kept)) << document << " by " << piece;
    }
  }

  // A name right behind its namesake is refused at once, with nothing behind it read.
  const std::string doubled = "<a" + Repeat(" k=''", 200'000) + "/>";
  // The watch starts after `doubled` is built, so that string of about a million bytes is not held
  // against the reader.
  const AllocationWatch watch;
  EXPECT_EQ(ParseXml(doubled).Summary(), "1:9");
  EXPECT_LT(watch.Largest(), 100'000U);
}

TEST(XmlReader, FailsWhenTheInputDoesBehindACompleteDocument) {
  MemoryInput input("<a/>");
  // The error comes only after `<a/>` has been read in full, so the reader has to go on to the end
  // of the input before it accepts.
  input.error_at_end = MakeError(0x40001);
  EXPECT_FALSE(ParseXml(input).accepted);
  EXPECT_EQ(input.LastError().Code(), 0x40001U);
}

TEST(XmlReader, BoundsTheNesting) {
  const auto nested = [](std::size_t depth) {
    return Repeat("<a>", depth) + Repeat("</a>", depth);
  };
  EXPECT_TRUE(ParseXml(nested(1024)).accepted);
  EXPECT_FALSE(ParseXml(nested(1025)).accepted);
  EXPECT_FALSE(ParseXml(nested(500'000)).accepted);
}

TEST(XmlReader, CarriesTokensAndPositionsAcrossBlocks) {
  const std::string name(70'000, 'n');
  const std::string document =
      Repeat("\n", 40'000) + "<" + name + ">" + Repeat("\xE2\x82\xAC", 30'000) + "</" + name + ">";
  const ParsedXml parsed = ParseXml(document);
  ASSERT_TRUE(parsed.accepted);
  EXPECT_EQ(parsed.root->Name, name);
  EXPECT_EQ(parsed.root->Text[0], Common::String(30'000, u'\u20AC'));
  EXPECT_EQ(parsed.line, 40'001);
  // The start tag takes 70,002 bytes, the 30,000 euro signs three bytes each and the end tag
  // 70,003; the last 1 steps past the final byte.
  EXPECT_EQ(parsed.column, 70'002 + 90'000 + 70'003 + 1);
}

TEST(XmlReader, HoldsAboutOneBlockOfALargeInput) {
  // The megabyte stands in turn where it adds nothing to the tree: in the document type, an
  // instruction, a tag, a comment and folded text. Buffering any of these whole would exceed the
  // limit of 65,636 bytes.
  const std::string filler(1 << 20, ' ');
  const std::string document = "<!DOCTYPE " + filler + "><?" + filler + "?><a" + filler + ">" +
                               Repeat("<![CDATA[]]>", 100'000) + "<!--" + filler + "-->" + filler +
                               "</a>";
  const AllocationWatch watch;
  EXPECT_TRUE(ParseXml(document).accepted);
  EXPECT_LT(watch.Largest(), 2 * 0x8000U + 100);
}

}  // namespace
}  // namespace Testing
