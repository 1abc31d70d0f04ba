#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <random>
#include <span>
#include <string>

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
constexpr auto kOrdinaryPieces = std::span(kPieces).first(14);

class RandomTrees {
 public:
  explicit RandomTrees(std::span<const Common::StringView> pieces) : pieces_(pieces) {}

  std::unique_ptr<xml_tag> Make(unsigned depth = 3) {
    auto tag = std::make_unique<xml_tag>(MakeName());
    for (unsigned i = Below(3); i != 0; --i) tag->SetAttribute(MakeName(), MakeText());
    for (unsigned i = Below(depth + 1); i != 0; --i) {
      tag->InsertChild(tag->Text.end(), Make(depth - 1));
    }
    for (Common::String& text : tag->Text) text = MakeText();
    return tag;
  }

 private:
  unsigned Below(std::size_t limit) { return random_() % limit; }
  std::string MakeName() { return 'n' + std::to_string(Below(200)); }

  Common::String MakeText() {
    Common::String text;
    for (unsigned i = Below(5); i != 0; --i) text += pieces_[Below(pieces_.size())];
    return text;
  }

  std::span<const Common::StringView> pieces_;
  std::mt19937 random_{1};
};

// The one text that the unindented form loses.
void DropLoneSpaceBeforeFirstChild(xml_tag& tag) {
  if (!tag.Children.empty() && tag.Text.front() == u" ") tag.Text.front().clear();
  for (const auto& child : tag.Children) DropLoneSpaceBeforeFirstChild(*child);
}

// Indentation reads back as one space wherever a child touches a text or another child.
void AddSpacesOfIndentation(xml_tag& tag) {
  for (std::size_t i = 0; i < tag.Text.size(); ++i) {
    Common::String& text = tag.Text[i];
    const bool after_child = i != 0;
    const bool before_child = i != tag.Children.size();
    if (before_child && text.ends_with(u' ')) text.pop_back();
    if (after_child && text.size() > 1 && text.starts_with(u' ')) text.erase(0, 1);

    if (after_child && !text.empty()) text.insert(0, 1, u' ');
    if (before_child && (after_child || !text.empty())) text += u' ';
    if (before_child) AddSpacesOfIndentation(*tag.Children[i]);
  }
}

TEST(XmlRoundTrip, RandomTreesComeBack) {
  RandomTrees trees(kPieces);
  for (int i = 0; i < 500; ++i) {
    const auto root = trees.Make();
    ASSERT_EQ(ParseXml(WriteXml(root, XmlFlags::Binary), 3).Summary(), Outline(*root));

    const std::string one_line = WriteXml(root, 0);
    const std::string indented = WriteXml(root, XmlFlags::Indented | XmlFlags::ByteOrderMark);
    DropLoneSpaceBeforeFirstChild(*root);
    ASSERT_EQ(ParseXml(one_line, 1 + i % 50).Summary(), Outline(*root)) << one_line;
    AddSpacesOfIndentation(*root);
    ASSERT_EQ(ParseXml(indented).Summary(), Outline(*root)) << indented;
  }
}

TEST(XmlRoundTrip, ALargeDocumentComesBackFromAFile) {
  const auto root = std::make_unique<xml_tag>("root");
  for (int i = 0; i < 10'000; ++i) {
    AppendChild(*root, "item").SetAttribute("id", Common::DecimalText(i));
  }

  const TempDir scratch;
  posix_dir dir(scratch.Path());
  for (const unsigned flags : {0U, XmlFlags::Binary}) {
    const auto file = Own(dir.Create(u"document", kLockWholeFile, nullptr));
    WriteXmlDocument(root, *file, flags);
    file->Rewind();
    EXPECT_EQ(ParseXml(*file).Summary(), Outline(*root));
  }
}

std::string TakeXmlString(xmlChar* text) {
  std::string copy = text ? reinterpret_cast<char*>(text) : "(none)";
  xmlFree(text);
  return copy;
}

void ExpectSameElement(xmlNode* node, const xml_tag& tag) {
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(reinterpret_cast<const char*>(node->name), tag.Name);
  for (const auto& [name, value] : tag.Attributes) {
    EXPECT_EQ(TakeXmlString(xmlGetProp(node, BAD_CAST name.c_str())), Common::ToUtf8(value));
  }
  if (tag.Children.empty()) {
    EXPECT_EQ(TakeXmlString(xmlNodeGetContent(node)), Common::ToUtf8(tag.Text.front()));
  }
  xmlNode* child = xmlFirstElementChild(node);
  for (const auto& expected : tag.Children) {
    ExpectSameElement(child, *expected);
    child = xmlNextElementSibling(child);
  }
  EXPECT_EQ(child, nullptr);
}

TEST(XmlRoundTrip, AnIndependentReaderAgreesOnOrdinaryText) {
  RandomTrees trees(kOrdinaryPieces);
  for (int i = 0; i < 200; ++i) {
    const auto root = std::make_unique<xml_tag>("root");
    root->InsertChild(root->Text.end(), trees.Make());
    const std::string text = WriteXml(root, i % 8);
    SCOPED_TRACE(text);

    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0), xmlFreeDoc);
    ASSERT_NE(document, nullptr);
    ExpectSameElement(xmlDocGetRootElement(document.get()), *root);
  }
}

}  // namespace
}  // namespace Testing
