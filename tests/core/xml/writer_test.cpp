/*
 * Compares the writer's output byte by byte with expected text, for whole documents, single
 * elements and escaped strings. Line breaks are CR LF throughout, and attributes come out sorted
 * by name whatever order they were set in. Much of what is expected follows from the reader: it
 * folds whitespace, so a space that has to survive is written as a reference, while one beside a
 * child may become a line break. Where the output could be wrong in the same way twice, a literal
 * outline settles it.
 */
#include "core/xml/writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/xml/documents.h"

namespace Testing {
namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

std::unique_ptr<xml_tag> MakeIndex() {
  auto root = std::make_unique<xml_tag>("file");
  xml_tag& application = AppendChild(*root, "application");
  application.SetAttribute("application_id", u"A");
  xml_tag& file = AppendChild(application, "file");
  file.SetAttribute("name", u"N");
  file.SetAttribute("id", u"I");
  return root;
}

// `level` is the number of tabs before the tag's own line; -1 writes without indentation.
std::string WriteElement(const xml_tag& tag, int level) {
  MemoryOutput output;
  WriteXmlElement(tag, output, level);
  return output.bytes;
}

TEST(XmlWriter, LaysOutADocumentAsTheFlagsSay) {
  const std::string indented =
      "<file>\r\n"
      "\t<application application_id=\"A\">\r\n"
      "\t\t<file id=\"I\" name=\"N\" />\r\n"
      "\t</application>\r\n"
      "</file>\r\n";
  const std::string one_line =
      "<file><application application_id=\"A\"><file id=\"I\" "
      "name=\"N\"/></application></file>\r\n";
  const auto root = MakeIndex();
  // 3 asks for indentation and a byte order mark, 0 for neither, and 4 leaves out the declaration.
  // Only the indented form has a space before `/>`.
  EXPECT_EQ(WriteXml(root, 3), "\xEF\xBB\xBF" + kDeclaration + indented);
  EXPECT_EQ(WriteXml(root, 0), kDeclaration + one_line);
  EXPECT_EQ(WriteXml(root, 4), one_line);
}

TEST(XmlWriter, WritesALeafOnOneLineUnlessItIsTheIndentedRoot) {
  xml_tag tag("a");
  EXPECT_EQ(WriteElement(tag, 0), "<a>\r\n</a>");
  tag.Text[0] = u"x";
  EXPECT_EQ(WriteElement(tag, 0), "<a>\r\n\tx\r\n</a>");
  EXPECT_EQ(WriteElement(tag, 2), "<a>x</a>");
  EXPECT_EQ(WriteElement(tag, -1), "<a>x</a>");
}

TEST(XmlWriter, TurnsSpacesBesideChildrenIntoLineBreaks) {
  xml_tag tag("a");
  for (const char* name : {"b", "c", "d"}) AppendChild(tag, name);
  // In ` w ` the first space has no child beside it, and the reader would drop it, so it becomes
  // `&#32;`; the last one stands before `<b/>` and becomes a line break, which reads back as one
  // space. At level 1 `x` also gets a break before `<d />`, although the text has no space there.
  tag.Text = {u" w ", u" ", u" x", u" y "};
  EXPECT_EQ(WriteElement(tag, -1), "<a>&#32;w\r\n<b/>\r\n<c/>\r\nx<d/>\r\ny&#32;</a>");
  EXPECT_EQ(WriteElement(tag, 1),
            "<a>\r\n\t\t&#32;w\r\n\t\t<b />\r\n\t\t<c />\r\n\t\tx\r\n\t\t<d />\r\n\t\ty&#32;\r\n\t"
            "</a>");
}

TEST(XmlWriter, EscapesWhatTheReaderWouldChange) {
  const struct {
    Common::String text;
    std::string content, attribute;
  } cases[] = {
      {u" a   b ", "&#32;a &#32; b&#32;", "&#32;a &#32; b&#32;"},
      {u"<&>'\"", "&lt;&amp;>'\"", "&lt;&amp;>'&quot;"},
      {u"\t\t", "&#9;&#9;", "&#9;&#9;"},
      {u" <\t\n\u00E9", "<![CDATA[ <\t\r\n\xC3\xA9]]>", "&#32;&lt;&#9;&#10;\xC3\xA9"},
      {u"a\r\n", "a&#13;&#10;", "a&#13;&#10;"},
      {u"]]>\n", "]]>&#10;", "]]>&#10;"},
      {u"\U0001F600\xD800\xFFFE\n", "\xF0\x9F\x98\x80&#55296;&#65534;&#10;",
       "\xF0\x9F\x98\x80&#55296;&#65534;&#10;"},
  };
  // In a run of spaces every second one is a reference, so no two plain spaces meet. Content with
  // a newline goes into CDATA, unless it holds a carriage return, which would be lost before a
  // newline, `]]>`, which would end the section, or a character that needs a reference. Attributes
  // cannot hold CDATA and use references throughout.
  for (const auto& [text, content, attribute] : cases) {
    for (const bool in_attribute : {false, true}) {
      // EscapeXmlText appends, so what `out` already holds must remain.
      std::string out = "kept";
      EscapeXmlText(out, text, in_attribute);
      EXPECT_EQ(out, "kept" + (in_attribute ? attribute : content));
    }
  }
}

// A tag with children never takes the leaf form, however few texts it has.
TEST(XmlWriter, TakesMissingTextsForEmptyOnes) {
  const struct {
    xml_tag::TextList texts;
    int level;
    std::string expected;
  } cases[] = {
      {{}, -1, "<a><b/></a>"},
      {{}, 0, "<a>\r\n\t<b />\r\n</a>"},
      {{u"x"}, -1, "<a>x<b/></a>"},
      {{u"x"}, 1, "<a>\r\n\t\tx\r\n\t\t<b />\r\n\t</a>"},
  };
  for (const auto& [texts, level, expected] : cases) {
    xml_tag tag("a");
    AppendChild(tag, "b");
    // Set after AppendChild, this leaves fewer texts than the one on each side of the child.
    tag.Text = texts;
    EXPECT_EQ(WriteElement(tag, level), expected);
  }
}

TEST(XmlWriter, KeepsTheChildrenOfATagWithOneTextAsTheBinaryFormDoes) {
  const auto root = std::make_unique<xml_tag>("r");
  xml_tag& tag = AppendChild(*root, "a");
  AppendChild(AppendChild(tag, "b"), "c");
  tag.Text = {u"x"};
  const std::string binary = ParseXml(WriteXml(root, XmlFlags::Binary)).Summary();
  // Checking the binary result against a literal first keeps the next comparison from passing when
  // both forms lose the same child.
  EXPECT_EQ(binary, "r[|a[x|b[|c[]|]|]|]");
  EXPECT_EQ(ParseXml(WriteXml(root, 0)).Summary(), binary);
}

TEST(XmlWriter, WritesTextsWholeWhereSpaceIsPreserved) {
  const auto root = std::make_unique<xml_tag>("doc");
  xml_tag& pre = AppendChild(*root, "pre");
  pre.SetAttribute("xml:space", u"preserve");
  xml_tag& inner = AppendChild(pre, "b");
  inner.SetAttribute("xml:space", u"default");
  AppendChild(inner, "c");
  inner.Text = {u" y", u""};
  pre.Text = {u" a\n", u"  "};
  // Indentation stops at `pre`, because added line breaks would become part of its text, and
  // `default` on the inner tag does not bring it back. The space before `/>` remains, as it lies
  // inside the tag.
  EXPECT_EQ(WriteXml(root, XmlFlags::Indented | XmlFlags::NoDeclaration),
            "<doc>\r\n"
            "\t<pre xml:space=\"preserve\"><![CDATA[ a\r\n]]><b xml:space=\"default\">&#32;y<c />"
            "</b>&#32;&#32;</pre>\r\n"
            "</doc>\r\n");

  root->SetAttribute("xml:space", u"preserve");
  EXPECT_EQ(WriteXml(root, XmlFlags::Indented | XmlFlags::NoDeclaration),
            "<doc xml:space=\"preserve\"><pre xml:space=\"preserve\"><![CDATA[ a\r\n]]>"
            "<b xml:space=\"default\">&#32;y<c /></b>&#32;&#32;</pre></doc>\r\n");
}

TEST(XmlWriter, KeepsACommentWellFormed) {
  xml_tag comment("!--");
  comment.SetAttribute("unwritten", u"1");
  // References mean nothing inside a comment, so the text is changed instead: a zero-width space
  // parts `--`, a space keeps the last hyphen from the closing `-->`, and the lone surrogate
  // becomes U+FFFD.
  comment.Text[0] = u"-a--b<\n\xDC00-";
  EXPECT_EQ(WriteElement(comment, 0), "<!-- -a-\xE2\x80\x8B-b<\r\n\xEF\xBF\xBD- -->");
}

TEST(XmlWriter, FlushesADocumentAndLeavesAShortWriteOnTheOutput) {
  for (const unsigned flags : {XmlFlags::Indented, XmlFlags::Binary}) {
    MemoryOutput output(10);
    // Without a root nothing is written and the output is not even flushed, so the single flush
    // counted below belongs to the second call.
    WriteXmlDocument(nullptr, output, flags);
    EXPECT_EQ(output.bytes, "");
    EXPECT_EQ(output.flushes, 0);

    WriteXmlDocument(MakeIndex(), output, flags);
    EXPECT_EQ(output.flushes, 1);
    EXPECT_EQ(output.LastError().Code(), 0x40004U);
  }
}

}  // namespace
}  // namespace Testing
