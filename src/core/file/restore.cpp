/*
 * Reads a backup stream chunk by chunk and builds the entry through target_, which also holds the
 * first thing to ask after each step: its failure. Chunks that reveal a kind or carry contents act
 * at once, while attributes, times, name flags and the type record are only remembered. Finish
 * applies those in a fixed order once the stream has ended without failure. Windows streams go to
 * the code in restore_data, which calls back into ProcessWinntStream for each record.
 */
#include "core/file/restore.h"

#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "core/common/safe_assert.h"
#include "core/common/text.h"
#include "core/file/file_errors.h"
#include "core/file/restore_data.h"

using Common::Error;

namespace RestoreHelpers {
namespace {

constexpr Common::SourceFile kSource{"core/file/restore"};

constexpr std::uint32_t kUnknown = i_dir::iterator::kUnknown;
constexpr std::uint32_t kSetIdBits = 06000;
// Stands in for a mode that the type record leaves unknown.
constexpr std::uint32_t kOwnerOnlyMode = 0600;

// That of a link with the longest target that its length field can state.
constexpr std::size_t kMaxTypeRecordSize =
    sizeof(TypeRecord) + sizeof(std::uint16_t) +
    (std::numeric_limits<std::uint16_t>::max() + 1) * sizeof(char16_t);

Error ChunkError(Common::ErrorCode code, std::uint32_t line) {
  return MakeFileError(code, kSource.At("ProcessChunk", line));
}

// The target ends at its zero unit, whatever the length in front of it says.
std::optional<Common::String> DecodeLinkTarget(std::string_view details) {
  // Skips the two length bytes and copies the rest as whole units, dropping an odd last byte.
  // Eight bytes of details leave six, so three units, one of which must be zero. The copy goes
  // through memcpy because the bytes need not be aligned for char16_t.
  if (details.size() < sizeof(std::uint16_t)) return {};
  details.remove_prefix(sizeof(std::uint16_t));
  Common::String target(details.size() / sizeof(char16_t), u'\0');
  std::memcpy(target.data(), details.data(), target.size() * sizeof(char16_t));
  if (target.find(u'\0') == target.npos) return {};
  return target;
}

}  // namespace

Error CommonRestoreChunkProcessor::DoRestore(const BackupRequest& request) {
  if (!request.stream) {
    target_.Record(MakeFileError(FileErrors::Read, kSource.At("DoRestore", __LINE__)));
    return target_.Failure();
  }
  while (!target_.Failure() && ProcessNextChunk(request)) {
  }
  if (!target_.Failure()) Finish(request);
  return target_.Failure();
}

// Answers false behind the last chunk and after a failure.
bool CommonRestoreChunkProcessor::ProcessNextChunk(const BackupRequest& request) {
  // Asked before each chunk; recording the error makes the answer false, which ends the loop in
  // DoRestore.
  if (IsCancelled(request.callback)) {
    return target_.Record(MakeFileError(FileErrors::Canceled, kSource.At("DoRestore", __LINE__)));
  }
  ChunkType type{};
  std::unique_ptr<ChunkReader> reader = request.stream->NextChunk(type);
  if (reader) return target_.Record(ProcessChunk(type, reader, request));

  Error error = request.stream->TakeError();
  // The end of the stream also arrives as an error, and is the one that must not be recorded, or
  // no restore would reach Finish.
  if (error.Code() != FileErrors::EndOfFile) target_.Record(std::move(error));
  return false;
}

Error CommonRestoreChunkProcessor::ProcessChunk(ChunkType type,
                                                std::unique_ptr<ChunkReader>& reader,
                                                const BackupRequest& request) {
  switch (type) {
    case ChunkType::Attributes:
      // A directory is created right away, so that a later chunk does not turn the entry into a
      // file. The other attributes wait for Finish.
      if (Read(*reader, &attributes_, sizeof attributes_) && attributes_ & kDirectoryAttribute) {
        target_.MayCreateDirectory();
      }
      break;
    case ChunkType::WindowsStream:
    case ChunkType::PlainData:
      RestoreContents(type, reader, request.callback);
      break;
    case ChunkType::ForeignData:
      if (!target_.IsCreated()) target_.Record(ChunkError(FileErrors::NotSupported, __LINE__));
      break;
    case ChunkType::Times:
      if (!(request.flags & BackupRequest::kNoTimes)) Read(*reader, &times_, sizeof times_);
      break;
    case ChunkType::TypeRecord:
      ReadTypeRecord(*reader);
      break;
    case ChunkType::NameFlags:
      Read(*reader, &name_flags_, sizeof name_flags_);
      break;
    // Chunk types without a case are passed over and do not fail the restore.
    default:
      break;
  }
  // The steps above report through target_, so this returns whatever they recorded.
  return target_.Failure();
}

Error CommonRestoreChunkProcessor::ProcessWinntStream(ChunkReader&, const WinntStreamHeader&,
                                                      BackupCallback*) {
  // This answer tells the stream restorer to handle the record itself; an override that returns
  // success must have consumed the record.
  return MakeFileError(FileErrors::NotSupported, kSource.At("ProcessWinntStream", __LINE__));
}

bool CommonRestoreChunkProcessor::Read(ChunkReader& reader, void* value, std::size_t size) {
  reader.Read(value, size);
  return target_.Record(reader.TakeError());
}

void CommonRestoreChunkProcessor::RestoreContents(ChunkType type,
                                                  std::unique_ptr<ChunkReader>& reader,
                                                  BackupCallback* callback) {
  if (!target_.IsCreated()) target_.MayCreateFile();
  o_file* const file = target_.FileTarget();
  // Without an open file to write to, the contents stay unread and no error is added here.
  if (!file || target_.Failure()) return;

  if (target_.Record(type == ChunkType::WindowsStream
                         ? RestoreWindowsStream(*this, std::move(reader), *file, callback)
                         : RestorePlainStream(*reader, *file, kMaxFileSize, callback))) {
    // An error that shows only when the data is flushed must still fail this chunk.
    file->Flush();
    target_.Record(file->TakeError());
  }
}

void CommonRestoreChunkProcessor::ReadTypeRecord(ChunkReader& reader) {
  // A later type record replaces an earlier one, and Finish takes owner and mode from the last.
  TypeRecord& record = type_record_.emplace();
  if (!Read(reader, &record, sizeof record)) return;
  // The size covers the record itself, so a smaller one would wrap around in the subtraction
  // below. The upper limit bounds the allocation: at most 2 + 65536 * 2 = 131074 bytes of details.
  if (record.size < sizeof record || record.size > kMaxTypeRecordSize) {
    target_.Record(ChunkError(FileErrors::Corrupted, __LINE__));
    return;
  }
  std::string details(record.size - sizeof record, '\0');
  if (details.empty() || Read(reader, details.data(), details.size())) {
    CreateFromTypeRecord(details);
  }
}

void CommonRestoreChunkProcessor::CreateFromTypeRecord(std::string_view details) {
  const EntryKind kind = type_record_->type;
  const std::uint32_t mode = type_record_->mode == kUnknown ? kOwnerOnlyMode : type_record_->mode;
  switch (kind) {
    case EntryKind::Regular:
    case EntryKind::ForeignRegular:
      target_.MayCreateFile();
      break;
    case EntryKind::CharacterDevice:
    case EntryKind::BlockDevice:
      // Longer details are accepted and their tail ignored. The bytes are copied because they may
      // not be aligned for the structure.
      if (DeviceNumbers device; details.size() >= sizeof device) {
        details.copy(reinterpret_cast<char*>(&device), sizeof device);
        target_.MayCreateNode(kind, mode, device);
      } else {
        target_.Record(ChunkError(FileErrors::Corrupted, __LINE__));
      }
      break;
    case EntryKind::Fifo:
    case EntryKind::Socket:
      target_.MayCreateNode(kind, mode, {});
      break;
    case EntryKind::SymbolicLink:
      if (const auto link_target = DecodeLinkTarget(details)) {
        target_.MayCreateLink(link_target->c_str());
      } else {
        target_.Record(ChunkError(FileErrors::Corrupted, __LINE__));
      }
      break;
    case EntryKind::Directory:
      target_.MayCreateDirectory();
      break;
    default:
      // A kind without a case is reported, then treated as a regular file unless the entry already
      // exists.
      Common::SafeAssert("!\"What type is it? You shall create this item.\"", kSource, __LINE__);
      if (!target_.IsCreated()) target_.MayCreateFile();
  }
}

void CommonRestoreChunkProcessor::Finish(const BackupRequest& request) {
  // A file is changed through the open file alone, and checked where it takes its name.
  const bool created = target_.IsCreated() || target_.MayCreateFile();
  if (!created || (!target_.FileTarget() && !target_.CheckStillInPlace())) return;
  // Still kUnknown when no attributes chunk was read.
  if (attributes_ != kUnknown) target_.SetDOSAttributes(attributes_);
  if (times_.modification != 0 || times_.creation != 0) {
    target_.SetTimes(times_.modification, times_.creation, 0);
  }
  // Only a failure to set the owner or the mode is the caller's to forgive.
  if (target_.Failure()) return;
  // A false answer also skips the name flags, even when the caller chose to ignore the failure.
  if (type_record_ && !RestoreSecurity(request)) return;
  if (name_flags_ != 0) target_.SetNameFlags(name_flags_);
}

// Answers false when there was a failure, even one that the caller chose to ignore.
bool CommonRestoreChunkProcessor::RestoreSecurity(const BackupRequest& request) {
  // The owner goes first: its outcome decides which mode bits may be set, and on POSIX systems a
  // change of owner can clear the set-id bits.
  const bool owner_restored = target_.SetUnixOwner(type_record_->owner, type_record_->group);
  RestorePermissions(owner_restored);
  if (!target_.Failure()) return true;

  // Any decision but Ignore leaves the failure in target_, so DoRestore returns it.
  const BackupCallback::Decision decision = target_.Ask4SecurityWriting(request);
  if (decision == BackupCallback::Decision::Unsupported) {
    Common::SafeAssert("false", kSource, __LINE__);
  } else if (decision == BackupCallback::Decision::Ignore) {
    target_.DropFailure();
    if (!target_.CheckStillInPlace()) return false;
    // The entry stays, and must not be more open than it was.
    RestorePermissions(owner_restored);
    // The second attempt may fail as the first did, and the caller has already forgiven that.
    target_.DropFailure();
  }
  return false;
}

// Under another owner, the set-id bits would hand out the rights of whoever runs the restore.
void CommonRestoreChunkProcessor::RestorePermissions(bool owner_restored) {
  const std::uint32_t mode = type_record_->mode;
  // With mode 04755, a failed change of owner leaves 0755. An unknown mode changes nothing.
  if (mode != kUnknown) target_.SetUnixPermissions(owner_restored ? mode : mode & ~kSetIdBits);
}

}  // namespace RestoreHelpers
