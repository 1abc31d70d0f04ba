#include "core/xml/writer.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "core/include/file/file.h"
#include "core/xml/binary.h"
#include "core/xml/output_buffer.h"

using Common::StringView;
using namespace std::string_view_literals;

namespace {

constexpr auto kByteOrderMark = "\xEF\xBB\xBF"sv;
constexpr auto kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"sv;
constexpr auto kLineEnd = "\r\n"sv;
constexpr char32_t kZeroWidthSpace = 0x200B;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Removes the first character from `text`, which is not empty. A lone surrogate comes as it is.
char32_t TakeCharacter(StringView& text) {
  std::size_t size = 0;
  char32_t character = 0;
  U16_NEXT(text, size, text.size(), character);
  text.remove_prefix(size);
  return character;
}

// Whether the reader accepts the character's UTF-8 form.
bool IsEncodable(char32_t character) {
  return !U_IS_SURROGATE(character) && character != 0xFFFE && character != 0xFFFF;
}

void AppendUtf8(std::string& out, char32_t character) {
  char bytes[U8_MAX_LENGTH];
  std::size_t size = 0;
  U8_APPEND_UNSAFE(bytes, size, character);
  out.append(bytes, size);
}

void AppendUnescaped(std::string& out, char32_t character) {
  if (character == '\n') out += '\r';
  AppendUtf8(out, character);
}

// Moves the leading ASCII characters that never need escaping, most of any text, in one step.
// Answers whether there were any.
bool MovePlainRun(std::string& out, StringView& text) {
  const auto end = std::find_if_not(text.begin(), text.end(), [](char16_t unit) {
    return unit > '&' && unit < 0x80 && unit != '<';
  });
  const std::size_t size = end - text.begin();
  out.resize(out.size() + size);
  std::transform(text.begin(), end, out.end() - size,
                 [](char16_t unit) { return static_cast<char>(unit); });
  text.remove_prefix(size);
  return size != 0;
}

// Only texts with line breaks gain from CDATA, and only those that come back from it unchanged.
bool SuitsCData(StringView text) {
  if (text.find(u'\n') == text.npos || text.find(u"]]>") != text.npos) return false;
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    if (character < ' ' ? character != '\t' && character != '\n' : !IsEncodable(character)) {
      return false;
    }
  }
  return true;
}

void AppendCData(std::string& out, StringView text) {
  out += "<![CDATA["sv;
  while (!text.empty()) AppendUnescaped(out, TakeCharacter(text));
  out += "]]>"sv;
}

void AppendEscaped(std::string& out, StringView text, bool attribute) {
  // The reader keeps a plain space only between two other things.
  bool space_survives = false;
  while (true) {
    if (MovePlainRun(out, text)) space_survives = true;
    if (text.empty()) return;

    const char32_t character = TakeCharacter(text);
    const bool plain_space = character == ' ' && space_survives && !text.empty();
    space_survives = !plain_space;
    if (plain_space) {
      out += ' ';
    } else if (character <= ' ' || !IsEncodable(character)) {
      out.append("&#"sv).append(std::to_string(character)) += ';';
    } else if (character == '<') {
      out += "&lt;"sv;
    } else if (character == '&') {
      out += "&amp;"sv;
    } else if (character == '"' && attribute) {
      out += "&quot;"sv;
    } else {
      AppendUtf8(out, character);
    }
  }
}

void AppendComment(std::string& out, StringView text) {
  out += "<!-- "sv;
  while (!text.empty()) {
    const char32_t character = TakeCharacter(text);
    // Two hyphens in a row are not allowed inside a comment.
    if (character == '-' && out.back() == '-') AppendUtf8(out, kZeroWidthSpace);
    AppendUnescaped(out, IsEncodable(character) ? character : kReplacementCharacter);
  }
  out += " -->"sv;
}

void AppendBreak(std::string& out, int tabs) { out.append(kLineEnd).append(tabs, '\t'); }

// One of the texts around the children. A space that touches a child becomes a line break, which
// the reader folds back into that space.
void AppendTextBetweenChildren(std::string& out, StringView text, int level, bool first,
                               bool last) {
  const bool indented = level != kXmlNotIndented;
  const bool space_after = !last && text.ends_with(u' ');
  if (space_after) text.remove_suffix(1);

  if (!text.empty()) {
    const bool space_before = !first && text.size() > 1 && text.starts_with(u' ');
    if (space_before) text.remove_prefix(1);
    if (indented || space_before) AppendBreak(out, level + 1);
    EscapeXmlText(out, text, /*attribute=*/false);
  }
  if (indented || space_after) AppendBreak(out, last ? 0 : level + 1);
}

void AppendAttributes(std::string& out, const xml_tag& tag) {
  for (const auto& [name, value] : tag.Attributes) {
    out += ' ';
    out += name;
    out += "=\""sv;
    EscapeXmlText(out, value, /*attribute=*/true);
    out += '"';
  }
}

// Whether the reader keeps the whitespace in the content of `tag`. It does from a tag whose
// xml:space is exactly "preserve" down through all its descendants, and no value turns that off
// again.
bool PreservesSpace(const xml_tag& tag, bool inherited) {
  if (inherited || tag.Attributes.empty()) return inherited;
  const auto found = tag.Attributes.find("xml:space");
  return found != tag.Attributes.end() && found->second == u"preserve";
}

void AppendElement(xml_output_buffer& buffer, const xml_tag& tag, int level, bool preserve);

// Where space is preserved, a line break or tab that the layout adds would read back as text, so
// each text is written whole and nothing else comes between the tags.
void AppendMixedContent(xml_output_buffer& buffer, const xml_tag& tag, int level, bool preserve) {
  for (std::size_t i = 0; i <= tag.Children.size(); ++i) {
    const bool last = i == tag.Children.size();
    // A tree that lacks texts is written as if they were empty, as in the binary form.
    const StringView text = i < tag.Text.size() ? StringView(tag.Text[i]) : StringView();
    if (preserve) {
      EscapeXmlText(buffer.Bytes(), text, /*attribute=*/false);
    } else {
      AppendTextBetweenChildren(buffer.Bytes(), text, level, i == 0, last);
    }
    buffer.WriteWhenFull();
    if (last) break;
    AppendElement(buffer, *tag.Children[i], level == kXmlNotIndented ? level : level + 1, preserve);
  }
  if (!preserve) buffer.Bytes().append(std::max(level, 0), '\t');
}

void AppendElement(xml_output_buffer& buffer, const xml_tag& tag, int level, bool preserve) {
  std::string& out = buffer.Bytes();
  if (tag.Name == std::string_view(xml_tag::kCommentName) && !tag.Text.empty()) {
    AppendComment(out, tag.Text.front());
    return;
  }

  out += '<';
  out += tag.Name;
  AppendAttributes(out, tag);

  // The root of an indented document always has its tags on lines of their own.
  const bool leaf = level != 0 && tag.Children.empty() && tag.Text.size() == 1;
  if (leaf && tag.Text.front().empty()) {
    out += level == kXmlNotIndented ? "/>"sv : " />"sv;
    return;
  }

  out += '>';
  if (leaf) {
    EscapeXmlText(out, tag.Text.front(), /*attribute=*/false);
  } else {
    AppendMixedContent(buffer, tag, level, PreservesSpace(tag, preserve));
  }
  out.append("</"sv).append(tag.Name) += '>';
}

void WriteTextXml(const xml_tag& root, o_file& output, unsigned flags) {
  xml_output_buffer buffer(output);
  if (flags & XmlFlags::ByteOrderMark) buffer.Bytes() += kByteOrderMark;
  if (!(flags & XmlFlags::NoDeclaration)) buffer.Bytes() += kDeclaration;
  AppendElement(buffer, root, flags & XmlFlags::Indented ? 0 : kXmlNotIndented,
                /*preserve=*/false);
  buffer.Bytes() += kLineEnd;
  buffer.Write();
}

}  // namespace

void WriteXmlDocument(const std::unique_ptr<xml_tag>& root, o_file& output, unsigned flags) {
  if (!root) return;
  if (flags & XmlFlags::Binary) {
    WriteBinaryXml(*root, output);
  } else {
    WriteTextXml(*root, output, flags);
  }
  output.Flush();
}

void WriteXmlElement(const xml_tag& tag, o_file& output, int level) {
  xml_output_buffer buffer(output);
  AppendElement(buffer, tag, level, /*preserve=*/false);
  buffer.Write();
}

void EscapeXmlText(std::string& out, StringView text, bool attribute) {
  if (!attribute && SuitsCData(text)) {
    AppendCData(out, text);
  } else {
    AppendEscaped(out, text, attribute);
  }
}
