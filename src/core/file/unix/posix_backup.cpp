#include "core/file/unix/posix_backup.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/common/text.h"
#include "core/file/backup.h"
#include "core/file/chunk_format.h"
#include "core/file/chunk_stream.h"
#include "core/file/file_errors.h"
#include "core/file/requests.h"
#include "core/file/unix/file_name_codec.h"

using Common::Error;

namespace {

constexpr Common::SourceFile kSource{"core/file/unix/posix_backup"};

// Each name in `names` ends with a zero.
Error GetXAttrNameList(const char* path, std::string& names) {
  const ssize_t size = llistxattr(path, nullptr, 0);
  if (size == 0) return {};
  if (size > 0) {
    names.resize(size);
    if (llistxattr(path, names.data(), names.size()) == size) return {};
  }
  return MapErrnoToFileError(FileErrors::NotSupported, kSource.At("GetXAttrNameList", __LINE__),
                             path);
}

// With a size of 0 it only tells the value's length.
Error GetXattr(const char* path, const char* name, void* buffer, std::size_t size,
               std::size_t& length) {
  const ssize_t result = lgetxattr(path, name, buffer, size);
  if (result < 0) {
    return MapErrnoToFileError(FileErrors::Read, kSource.At("GetXattr", __LINE__), path, name);
  }
  length = result;
  return {};
}

Error WriteXattrRecord(ChunkWriter& writer, const char* path, const char* name) {
  std::size_t value_size = 0;
  if (Error error = GetXattr(path, name, nullptr, 0, value_size)) return error;

  const std::size_t name_size = std::strlen(name) + 1;
  const std::size_t value_offset = sizeof(XattrHeader) + name_size;
  std::unique_ptr<raw_data> buffer = writer.Allocate(value_offset + value_size);
  std::uint8_t* const record = buffer->Payload();
  // Asking again for an empty value could give a new length, for which there is no room.
  if (value_size != 0) {
    if (Error error = GetXattr(path, name, record + value_offset, value_size, value_size)) {
      return error;
    }
  }

  const XattrHeader header{static_cast<std::uint16_t>(name_size), value_size};
  std::memcpy(record, &header, sizeof header);
  std::memcpy(record + sizeof header, name, name_size);
  buffer->size = value_offset + value_size;
  writer.Write(buffer);
  return writer.TakeError();
}

Error WriteExtendedAttributes(ChunkStream& stream, const char* path) {
  std::unique_ptr<ChunkWriter> writer;
  if (Error error = BeginChunk(stream, ChunkType::ExtendedAttributes, writer)) return error;

  std::string names;
  if (GetXAttrNameList(path, names)) return {};  // Many file systems keep none.
  for (std::size_t at = 0; at < names.size(); at += std::strlen(&names[at]) + 1) {
    if (Error error = WriteXattrRecord(*writer, path, &names[at])) return error;
  }
  return {};
}

// An entry is complete without its flags, so nothing here fails it.
void WriteFlags(rio_dir& dir, const char16_t* name, ChunkStream& stream) {
  if (std::uint32_t flags = 0; !GetUserFlagsByName(dir, name, flags) && flags != 0) {
    WriteChunk(stream, ChunkType::FileFlags, &flags, sizeof flags);
  }
  if (std::uint32_t flags = 0; !SendGMFN(dir, name, flags) && flags != 0) {
    WriteChunk(stream, ChunkType::NameFlags, &flags, sizeof flags);
  }
}

}  // namespace

Error PosixBackupFile(rio_dir& dir, const file_identifier* entry, const BackupRequest& request) {
  if (Error error = CommonBackupFile(dir, entry, request)) return error;

  const auto iterator = FindBackupEntry(dir, entry);
  if (!iterator) return dir.TakeError();
  const Common::String name = entry ? iterator->GetName() : u"";
  if (iterator->HasError()) return iterator->TakeError();

  const std::string path = FileNameCodec::ToNative(dir.GetDirectoryPath() + name);
  if (Error error = WriteExtendedAttributes(*request.stream, path.c_str())) return error;

  // Asking for the flags opens the entry, which is harmless only for these kinds.
  const EntryKind kind = iterator->GetType();
  if (kind == EntryKind::Regular || kind == EntryKind::Directory) {
    WriteFlags(dir, entry ? name.c_str() : u".", *request.stream);
  }
  return {};
}
