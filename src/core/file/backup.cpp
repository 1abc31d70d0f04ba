#include "core/file/backup.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/common/error_kind.h"
#include "core/common/text.h"
#include "core/file/chunk_format.h"
#include "core/file/file_errors.h"

using Common::Error;

namespace {

constexpr Common::SourceFile kSource{"core/file/backup"};

using EntryError = Common::ErrorKind<Common::WideField<"path">, Common::WideField<"name">>;

constexpr std::uint32_t kUnknown = i_dir::iterator::kUnknown;

bool IsRegular(EntryKind kind) {
  return kind == EntryKind::Regular || kind == EntryKind::ForeignRegular;
}

bool IsSpecial(EntryKind kind) {
  return kind >= EntryKind::CharacterDevice && kind <= EntryKind::SymbolicLink;
}

std::uint32_t GetAttributeWord(i_dir::iterator& entry) {
  const std::uint32_t attributes = entry.GetDOSAttributes();
  if (attributes != kUnknown) return attributes;
  return entry.GetType() >= EntryKind::Directory ? kDirectoryAttribute : 0;
}

Error WriteContents(i_file& file, const BackupRequest& request) {
  std::unique_ptr<ChunkWriter> writer;
  if (Error error = BeginChunk(*request.stream, ChunkType::PlainData, writer)) return error;
  return BackupPlainStream(file, *writer, request);
}

Error WriteTimes(i_dir::iterator& entry, ChunkStream& stream) {
  const TimesRecord times{entry.GetModificationTime(), entry.GetCreationTime()};
  if (times.modification == 0 && times.creation == 0) return {};
  return WriteChunk(stream, ChunkType::Times, &times, sizeof times);
}

template <class Value>
void AppendBytes(std::string& bytes, const Value* values, std::size_t count = 1) {
  bytes.append(reinterpret_cast<const char*>(values), count * sizeof(Value));
}

// What follows the head of a type record.
std::string MakeTypeDetails(i_dir::iterator& entry, EntryKind kind) {
  std::string details;
  if (kind == EntryKind::CharacterDevice || kind == EntryKind::BlockDevice) {
    const DeviceNumbers device{entry.GetDeviceMajor(), entry.GetDeviceMinor()};
    AppendBytes(details, &device);
  } else if (kind == EntryKind::SymbolicLink) {
    const char16_t* text = entry.GetLinkTarget();
    const Common::StringView target = text ? text : u"";
    const auto length = static_cast<std::uint16_t>(target.size());
    AppendBytes(details, &length);
    AppendBytes(details, target.data(), target.size() + 1);
  }
  return details;
}

Error WriteTypeRecord(i_dir::iterator& entry, ChunkStream& stream) {
  const EntryKind kind = entry.GetType();
  const std::uint32_t mode = entry.GetUnixMode();
  if (!IsSpecial(kind) && mode == kUnknown) return {};

  const std::string details = MakeTypeDetails(entry, kind);
  const TypeRecord head{static_cast<std::uint32_t>(sizeof(TypeRecord) + details.size()), kind,
                        entry.GetUnixOwner(), entry.GetUnixGroup(), mode};
  std::string record;
  AppendBytes(record, &head);
  record += details;
  return WriteChunk(stream, ChunkType::TypeRecord, record.data(), record.size());
}

}  // namespace

Error CommonBackupFile(i_dir& dir, const file_identifier* entry, const BackupRequest& request) {
  const auto iterator = FindBackupEntry(dir, entry);
  if (!iterator) return dir.TakeError();

  std::unique_ptr<i_file> file;
  if (entry && IsRegular(iterator->GetType()) && !(request.flags & BackupRequest::kNoData)) {
    file = Own(dir.OpenForRead(iterator.get(), kShared));
    if (!file) return dir.TakeError();
  }

  const Error cause = CommonBackupFile(file.get(), iterator.get(), request);
  if (!cause) return {};
  return EntryError::Make(FileErrors::Backup, FileErrorMessage(FileErrors::Backup),
                          kSource.At("CommonBackupFile", __LINE__), dir.GetDirectoryPath(),
                          iterator->GetName())
      .SetSubError(cause);
}

Error CommonBackupFile(i_file* file, i_dir::iterator* entry, const BackupRequest& request) {
  if (!entry) return MakeFileError(FileErrors::Open, kSource.At("CommonBackupFile", __LINE__));
  if (!request.stream) {
    return MakeFileError(FileErrors::Write, kSource.At("CommonBackupFile", __LINE__));
  }
  if (request.flags & BackupRequest::kDataOnly) {
    return file ? WriteContents(*file, request) : Error();
  }

  ChunkStream& stream = *request.stream;
  const std::uint32_t attributes = GetAttributeWord(*entry);
  Error error = WriteChunk(stream, ChunkType::Attributes, &attributes, sizeof attributes);
  if (!error && file) error = WriteContents(*file, request);
  if (!error && !(attributes & kDirectoryAttribute)) error = WriteTimes(*entry, stream);
  if (!error) error = WriteTypeRecord(*entry, stream);
  // An iterator that has failed answers with defaults, which are not the entry's.
  return error ? error : entry->TakeError();
}

Error BackupPlainStream(i_file& file, ChunkWriter& writer, const BackupRequest& request) {
  for (std::uint64_t total = 0; !IsCancelled(request.callback);) {
    std::unique_ptr<raw_data> buffer = writer.Allocate(kBackupBlockSize);
    std::uint64_t count = 0;
    file.Read(buffer->Payload(), buffer->size, count);
    if (file.HasError() || count == 0) return file.TakeError();
    if (IsCancelled(request.callback)) break;

    buffer->size = count;
    writer.Write(buffer);
    if (writer.HasError()) return writer.TakeError();
    total += count;
    if (request.callback) request.callback->ReportProgress(total);
  }
  return MakeFileError(FileErrors::Canceled, kSource.At("BackupPlainStream", __LINE__));
}

std::unique_ptr<i_dir::iterator> FindBackupEntry(i_dir& dir, const file_identifier* entry) {
  return Own(entry ? dir.GetIterator(entry) : dir.GetSelfIterator());
}

Error BeginChunk(ChunkStream& stream, ChunkType type, std::unique_ptr<ChunkWriter>& writer) {
  writer = stream.CreateChunk(static_cast<std::uint64_t>(type));
  if (writer) return {};
  // The chunk is missing even when the stream gives no reason.
  return stream.HasError() ? stream.TakeError()
                           : MakeFileError(FileErrors::Write, kSource.At("BeginChunk", __LINE__));
}

Error WriteChunk(ChunkStream& stream, ChunkType type, const void* payload, std::size_t size) {
  std::unique_ptr<ChunkWriter> writer;
  if (Error error = BeginChunk(stream, type, writer)) return error;
  std::unique_ptr<raw_data> buffer = writer->Allocate(size);
  std::memcpy(buffer->Payload(), payload, size);
  writer->Write(buffer);
  return writer->TakeError();
}
