#include "enterprise/managers/app_backup/guest/archive_index.h"

#include <memory>

#include "core/xml/reader.h"
#include "core/xml/writer.h"
#include "core/xml/xml_tag.h"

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

}  // namespace AppAware
