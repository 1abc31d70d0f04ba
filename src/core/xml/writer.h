#pragma once

#include <memory>
#include <string>

#include "core/common/text.h"
#include "core/xml/xml_tag.h"

class o_file;

// The text that these functions write is UTF-8 with CR LF line ends, shaped so that whitespace
// survives the folding of ParseXmlDocument. Where xml:space="preserve" is in force, as the reader
// sees it, the texts are written whole, with no line break or tab between the tags. They throw only
// for lack of memory: a failed write stays as the last error of `output`.

namespace XmlFlags {
inline constexpr unsigned Indented = 1;  // Adds a space where a text touches a child element.
inline constexpr unsigned ByteOrderMark = 2;
inline constexpr unsigned NoDeclaration = 4;
inline constexpr unsigned Binary = 8;  // The other flags are then ignored.
}  // namespace XmlFlags

// Writes the document at the current position and flushes. Without a root it does neither.
void WriteXmlDocument(const std::unique_ptr<xml_tag>& root, o_file& output, unsigned flags);

// As a level: no line breaks or tabs are added.
inline constexpr int kXmlNotIndented = -1;

// Writes `tag` and its descendants as they stand `level` steps below the root, with whitespace
// preserved only where `tag` or a descendant asks for it.
void WriteXmlElement(const xml_tag& tag, o_file& output, int level);

// Appends `text` as it is written between double quotes (`attribute`) or between tags.
void EscapeXmlText(std::string& out, Common::StringView text, bool attribute);
