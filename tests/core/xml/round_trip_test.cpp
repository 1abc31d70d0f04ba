/*
 * Writes trees out and reads them back, expecting the same outline. Random trees from a seeded
 * generator cover the binary, one-line and indented forms; where a text form changes whitespace,
 * the expected tree is adjusted before the comparison. Real documents check preserved space, and a
 * large tree goes through a file on disk. Finally libxml2 reads the written text and its nodes are
 * compared with the tree one by one, so that a mistake shared by this reader and writer still
 * shows.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <iterator>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/file/unix/posix_dir.h"
#include "core/xml/documents.h"
#include "support/files.h"

namespace Testing {
namespace {

// The pieces that XML 1.0 allows come first.
constexpr Common::StringView kPieces[] = {
    u" ",   u"  ", u"word", u"<",      u"&",      u">",      u"\"",
    u"'",   u"\n", u"\t",   u"\r",     u"\u00E9", u"\u20AC", u"\U0001F600",
    u"]]>", u"]",  u"\x01", u"\xD800", u"\xDC00", u"\xFFFF",
};
// The count must follow the table: a piece added to the allowed ones at the front needs a larger
// number here. The later pieces hold characters XML 1.0 forbids, even as references, which libxml2
// would refuse.
constexpr auto kOrdinaryPieces = std::span(kPieces).first(14);

// Values of xml:space: the reader preserves space for the first alone.
constexpr Common::StringView kSpaceValues[] = {u"preserve", u"default", u"preserve ", u"Preserve"};

// The generator starts from a fixed seed and each draw advances it, so the trees depend on the
// order of the calls to Make.
class RandomTrees {
 public:
  // With `spaces`, one tag in four has an xml:space attribute, half of them asking to preserve.
  explicit RandomTrees(std::span<const Common::StringView> pieces, bool spaces = false)
      : pieces_(pieces), spaces_(spaces) {}

  // The number of children is at most `depth`. At depth 0 Below(1) can only give 0, which ends the
  // recursion and keeps the unsigned `depth - 1` from wrapping around.
  std::unique_ptr<xml_tag> Make(unsigned depth = 3) {
    auto tag = std::make_unique<xml_tag>(MakeName());
    // Names are drawn from 200, so the second attribute may repeat the first; SetAttribute then
    // replaces the value and the tag has one attribute.
    for (unsigned i = Below(3); i != 0; --i) tag->SetAttribute(MakeName(), MakeText());
    if (spaces_ && Below(4) == 0) {
      // Index 0 can come from either branch: 1/2 + 1/2 × 1/4, so five in eight of these attributes
      // hold `preserve`.
      const unsigned value = Below(2) == 0 ? 0 : Below(std::size(kSpaceValues));
      tag->SetAttribute("xml:space", Common::String(kSpaceValues[value]));
    }
    for (unsigned i = Below(depth + 1); i != 0; --i) {
      tag->InsertChild(tag->Text.end(), Make(depth - 1));
    }
    // Texts are filled in last, when all children are in place and there is one text more than
    // there are children.
    for (Common::String& text : tag->Text) text = MakeText();
    return tag;
  }

 private:
  // Gives 0 to `limit - 1`; `limit` must not be 0.
  unsigned Below(std::size_t limit) { return random_() % limit; }
  std::string MakeName() { return 'n' + std::to_string(Below(200)); }

  Common::String MakeText() {
    Common::String text;
    // Up to four pieces are joined, and neighbours can form something new: 0xD800 followed by
    // 0xDC00 is a valid surrogate pair, and `]` before `]]>` lengthens the run of brackets.
    for (unsigned i = Below(5); i != 0; --i) text += pieces_[Below(pieces_.size())];
    return text;
  }

  std::span<const Common::StringView> pieces_;
  const bool spaces_;
  std::mt19937 random_{1};
};

// Random trees survive each form. In the second round some tags preserve space, at any depth, and
// others only seem to.
TEST(XmlRoundTrip, RandomTreesComeBack) {
  for (const bool spaces : {false, true}) {
    RandomTrees trees(kPieces, spaces);
    for (int i = 0; i < 500; ++i) {
      const auto root = trees.Make(spaces ? 4 : 3);
      // The binary form has to return the tree unchanged, so this comparison comes before the
      // adjustments below alter `root`.
      ASSERT_EQ(ParseXml(WriteXml(root, XmlFlags::Binary), 3).Summary(), Outline(*root));

      // Both texts are written from the untouched tree. Written after the adjustments, they would
      // no longer contain the spaces whose loss is being tested.
      const std::string one_line = WriteXml(root, 0);
      const std::string indented = WriteXml(root, XmlFlags::Indented | XmlFlags::ByteOrderMark);
      // The reader drops whitespace between a start tag and the first child, so a text there that
      // is a single space comes back empty.
      DropLoneSpaceBeforeFirstChild(*root);
      ASSERT_EQ(ParseXml(one_line, 1 + i % 50).Summary(), Outline(*root)) << one_line;
      // Indentation puts line breaks around children, and the reader folds them to spaces the tree
      // did not have. This adds to the adjustment above, which holds for both forms.
      AddSpacesOfIndentation(*root);
      ASSERT_EQ(ParseXml(indented).Summary(), Outline(*root)) << indented;
    }
  }
}

TEST(XmlRoundTrip, PreservedSpaceInRealDocumentsComesBack) {
  const struct {
    std::string_view document, preserved;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n"
       "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 40\">\n"
       "  <title>Totals</title>\n"
       "  <text x=\"4\" y=\"16\" xml:space=\"preserve\">Sum:   <tspan font-weight=\"bold\">"
       "42</tspan>  items\n"
       "    <tspan x=\"4\" dy=\"16\">\tnext line </tspan> </text>\n"
       "</svg>\n",
       "Sum:   |tspan{font-weight=bold}[42]|  items\\10;    |tspan{dy=16}{x=4}[\\9;next line ]| "},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
       "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
       "  <title>Build notes</title>\n"
       "  <entry>\n"
       "    <id>urn:uuid:60a76c80-d399-11d9-b93C-0003939e0af6</id>\n"
       "    <content type=\"xhtml\" xml:space=\"preserve\">\n"
       "      <div xmlns=\"http://www.w3.org/1999/xhtml\"><pre>make\n"
       "  install</pre>\n"
       "      </div>\n"
       "    </content>\n"
       "  </entry>\n"
       "</feed>\n",
       "\\10;      |div{xmlns=http://www.w3.org/1999/xhtml}[|pre[make\\10;  install]|\\10;      ]|"
       "\\10;    "},
  };
  for (const auto& [document, preserved] : cases) {
    const ParsedXml source = ParseXml(document);
    ASSERT_TRUE(source.accepted) << source.Summary();
    // Without this check, a reader that folded the preserved space would still agree with itself
    // in the comparison below.
    ASSERT_NE(source.Summary().find(preserved), std::string::npos) << source.Summary();
    for (const unsigned flags : {0U, XmlFlags::Indented | XmlFlags::ByteOrderMark}) {
      const std::string written = WriteXml(source.root, flags);
      // No adjustment is needed here: outside the preserved parts the source already has
      // whitespace between its elements, where the writer puts its line breaks.
      EXPECT_EQ(ParseXml(written).Summary(), source.Summary()) << written;
    }
  }
}

TEST(XmlRoundTrip, ALargeDocumentComesBackFromAFile) {
  const auto root = std::make_unique<xml_tag>("root");
  for (int i = 0; i < 10'000; ++i) {
    AppendChild(*root, "item").SetAttribute("id", Common::DecimalText(i));
  }

  // Declared before `dir` and the files, the directory is destroyed after them.
  const TempDir scratch;
  posix_dir dir(scratch.Path());
  for (const unsigned flags : {0U, XmlFlags::Binary}) {
    const auto file = Own(dir.Create(u"document", kLockWholeFile, nullptr));
    WriteXmlDocument(root, *file, flags);
    // Writing leaves the position at the end of the file, so reading must first return to the
    // start.
    file->Rewind();
    EXPECT_EQ(ParseXml(*file).Summary(), Outline(*root));
  }
}

// Takes ownership of `text` and frees it after copying. Null, which libxml2 returns for a missing
// attribute, becomes `(none)` and so differs from an empty value.
std::string TakeXmlString(xmlChar* text) {
  std::string copy = text ? reinterpret_cast<char*>(text) : "(none)";
  xmlFree(text);
  return copy;
}

// libxml2 files the attributes of the XML namespace, the one prefix in these trees, by namespace.
std::string AttributeOf(xmlNode* node, std::string_view name) {
  if (name.starts_with("xml:")) {
    const std::string local(name.substr(4));
    return TakeXmlString(xmlGetNsProp(node, BAD_CAST local.c_str(), XML_XML_NAMESPACE));
  }
  return TakeXmlString(xmlGetProp(node, BAD_CAST std::string(name).c_str()));
}

// The character data around the element children of `node`, one more than there are children.
std::vector<std::string> TextsAround(const xmlNode* node) {
  // Starting with one text and adding another at each element gives `{"x", "y"}` for `x<b/>y` and
  // one empty string for an empty node. Neighbouring text and CDATA nodes are joined, since the
  // writer may use either.
  std::vector<std::string> texts(1);
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      texts.emplace_back();
    } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      texts.back() += reinterpret_cast<const char*>(child->content);
    }
  }
  return texts;
}

// Where space is preserved every text is compared, elsewhere those of leaves alone.
void ExpectSameElement(xmlNode* node, const xml_tag& tag, bool preserve = false) {
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(reinterpret_cast<const char*>(node->name), tag.Name);
  for (const auto& [name, value] : tag.Attributes) {
    EXPECT_EQ(AttributeOf(node, name), Common::ToUtf8(value));
  }
  // Once set, this holds for the whole subtree, even below `xml:space="default"`, just as in the
  // reader.
  preserve = preserve || PreservesSpace(tag);
  if (preserve) {
    std::vector<std::string> texts;
    for (const Common::String& text : tag.Text) texts.push_back(Common::ToUtf8(text));
    EXPECT_EQ(TextsAround(node), texts);
  } else if (tag.Children.empty()) {
    EXPECT_EQ(TakeXmlString(xmlNodeGetContent(node)), Common::ToUtf8(tag.Text.front()));
  }
  xmlNode* child = xmlFirstElementChild(node);
  for (const auto& expected : tag.Children) {
    ExpectSameElement(child, *expected, preserve);
    child = xmlNextElementSibling(child);
  }
  EXPECT_EQ(child, nullptr);
}

TEST(XmlRoundTrip, AnIndependentReaderAgreesOnOrdinaryText) {
  for (const bool spaces : {false, true}) {
    RandomTrees trees(kOrdinaryPieces, spaces);
    for (int i = 0; i < 200; ++i) {
      const auto root = std::make_unique<xml_tag>("root");
      // The random tree is put below a root so that it is never the root itself: an indented root
      // without children gets line breaks around its text, which libxml2 would report as content.
      root->InsertChild(root->Text.end(), trees.Make(spaces ? 4 : 3));
      // The remainder runs through the eight combinations of the three lowest flag bits, 25 times
      // each per round.
      const std::string text = WriteXml(root, i % 8);
      SCOPED_TRACE(text);

      const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
          xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0),
          xmlFreeDoc);
      ASSERT_NE(document, nullptr);
      ExpectSameElement(xmlDocGetRootElement(document.get()), *root);
    }
  }
}

}  // namespace
}  // namespace Testing
