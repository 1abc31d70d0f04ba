#include "enterprise/managers/app_backup/guest/archive_index.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/common/format_message.h"
#include "core/common/messages.h"
#include "core/xml/reader.h"
#include "core/xml/writer.h"
#include "core/xml/xml_tag.h"
#include "enterprise/managers/app_backup/guest/errors.h"

namespace AppAware {
namespace {

constexpr char kRootTag[] = "file";
constexpr char kApplicationTag[] = "application";
constexpr char kApplicationId[] = "application_id";
constexpr char kStreamTag[] = "file";
constexpr char kStreamId[] = "id";
constexpr char kFileName[] = "name";

const Common::String* FindAttribute(const xml_tag& tag, const std::string& name) {
  const auto found = tag.Attributes.find(name);
  return found == tag.Attributes.end() ? nullptr : &found->second;
}

// A zero counts too: the file system would see only what comes before it.
bool IsPlainFileName(Common::StringView name) {
  return name != u"." && name != u".." && name.find(u'/') == name.npos &&
         name.find(u'\0') == name.npos;
}

void ReadApplication(const xml_tag& application, ArchiveIndex& index) {
  const Common::String* application_id = FindAttribute(application, kApplicationId);
  if (!application_id) return;

  StreamIndex* streams = nullptr;
  for (const auto& stream : application.Children) {
    const Common::String* id = FindAttribute(*stream, kStreamId);
    const Common::String* file_name = FindAttribute(*stream, kFileName);
    if (stream->Name != kStreamTag || !id || !file_name || !IsPlainFileName(*file_name)) continue;

    if (!streams) streams = &index[Common::ToUtf8(*application_id)];
    streams->insert_or_assign(Common::ToUtf8(*id), *file_name);
  }
}

xml_tag& AppendChild(xml_tag& parent, const char* name) {
  return parent.InsertChild(parent.Text.end(), std::make_unique<xml_tag>(name));
}

// Where a lead byte of UTF-8 allows its second byte to lie, so that no form is overlong, no value
// is a surrogate and none lies past U+10FFFF. The bytes after the second are 80 to BF.
struct LeadByte {
  unsigned char first, last;
  unsigned char length;
  unsigned char second_low, second_high;
};

constexpr LeadByte kLeadBytes[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

struct CodePoint {
  int length;  // 0 when the bytes are no UTF-8.
  char32_t value;
};

CodePoint DecodeFirst(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  if (byte(0) < 0x80) return {1, byte(0)};

  for (const LeadByte& lead : kLeadBytes) {
    if (byte(0) < lead.first || byte(0) > lead.last) continue;
    if (text.size() < static_cast<std::size_t>(lead.length) || byte(1) < lead.second_low ||
        byte(1) > lead.second_high) {
      break;
    }
    char32_t value = byte(0) & (0x7F >> lead.length);
    for (int at = 1; at < lead.length; ++at) {
      if ((byte(at) & 0xC0) != 0x80) return {0, 0};
      value = value << 6 | (byte(at) & 0x3F);
    }
    return {lead.length, value};
  }
  return {0, 0};
}

// The writer escapes these, and a character reference to them is not XML 1.0.
bool IsUnfitForXml(char32_t value) {
  return (value < 0x20 && value != u'\t' && value != u'\n' && value != u'\r') || value == 0xFFFE ||
         value == 0xFFFF;
}

bool IsRefused(CodePoint point) {
  return point.length == 0 || point.value == 0 || IsUnfitForXml(point.value);
}

Common::Error Refusal(Common::ErrorText reason, Common::LineTag location) {
  return {Errors::NameRefused, reason, location};
}

}  // namespace

ArchiveIndex ReadArchiveIndex(i_file& input) {
  std::unique_ptr<xml_tag> root;
  int line = 0;
  int column = 0;
  if (!ParseXmlDocument(root, input, line, column) || !root) return {};

  ArchiveIndex index;
  for (const auto& child : root->Children) {
    if (child->Name == kApplicationTag) ReadApplication(*child, index);
  }
  return index;
}

void WriteArchiveIndex(const ArchiveIndex& index, o_file& output) {
  const auto root = std::make_unique<xml_tag>(kRootTag);
  for (const auto& [application, streams] : index) {
    xml_tag& application_tag = AppendChild(*root, kApplicationTag);
    application_tag.SetAttribute(kApplicationId, Common::FromUtf8(application));
    for (const auto& [id, file_name] : streams) {
      xml_tag& stream_tag = AppendChild(application_tag, kStreamTag);
      stream_tag.SetAttribute(kStreamId, Common::FromUtf8(id));
      stream_tag.SetAttribute(kFileName, file_name);
    }
  }
  WriteXmlDocument(root, output, XmlFlags::Indented | XmlFlags::ByteOrderMark);
}

Common::Error CheckIndexedName(std::string_view name, Common::LineTag location) {
  while (!name.empty()) {
    const auto [length, value] = DecodeFirst(name);
    if (length == 0) return Refusal(Messages::NameNotUtf8, location);
    if (value == 0) return Refusal(Messages::NameHasNul, location);
    if (IsUnfitForXml(value)) {
      char code[9];
      std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(value));
      return Refusal(Common::FormatMessageOneArg(Messages::NameHasUnfitCharacter, code), location);
    }
    name.remove_prefix(length);
  }
  return Common::NoError;
}

std::string ShowName(std::string_view name) {
  std::string shown;
  while (!name.empty()) {
    const CodePoint point = DecodeFirst(name);
    const std::string_view taken = name.substr(0, std::max(point.length, 1));
    if (IsRefused(point)) {
      for (const char byte : taken) {
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(byte));
        shown += escape;
      }
    } else {
      shown += taken;
    }
    name.remove_prefix(taken.size());
  }
  return shown;
}

Common::Error CheckApplicationName(const std::string& application, Common::LineTag location) {
  Common::Error reason = CheckIndexedName(application, location);
  if (!reason) return reason;
  return Common::Error(Errors::ApplicationNameRefused,
                       Common::FormatMessageOneArg(Messages::ApplicationNameRefused,
                                                   ShowName(application).c_str()),
                       location)
      .SetSubError(reason);
}

}  // namespace AppAware
