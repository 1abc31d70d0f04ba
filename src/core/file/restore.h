#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "core/file/chunk_format.h"
#include "core/file/chunk_stream.h"
#include "core/file/restore_target.h"
#include "core/include/file/dir.h"
#include "core/include/file/ioctl.h"

namespace RestoreHelpers {

// Turns one backup stream, whose bytes may be anything, into one directory entry.
class RestoreChunkProcessor : Common::NonCopyable {
 public:
  virtual ~RestoreChunkProcessor() = default;

  // May take the reader out of the holder.
  virtual Common::Error ProcessChunk(ChunkType type, std::unique_ptr<ChunkReader>& reader,
                                     const BackupRequest& request) = 0;

  // Processes every chunk, up to the first failure, and completes the entry.
  virtual Common::Error DoRestore(const BackupRequest& request) = 0;

  // Consumes the rest of one record of a Windows stream, or answers "not supported" to leave it.
  virtual Common::Error ProcessWinntStream(ChunkReader& reader, const WinntStreamHeader& header,
                                           BackupCallback* callback) = 0;
};

// The part of a restore that all platforms share. The entry is created as soon as a chunk reveals
// its kind, as an empty file when none does, and gets its attributes, times, owner and permissions
// at the end. A regular file then still has a name of its own, and takes the entry's name in
// PutInPlace. After a failure, or without that step, destroying the processor removes the entry
// (see RestoreTarget).
class CommonRestoreChunkProcessor : public RestoreChunkProcessor {
 public:
  // `directory` and `staging` must outlive the processor.
  CommonRestoreChunkProcessor(o_dir& directory, const char16_t* name, const StagingFiles& staging)
      : target_(directory, name, staging) {}

  Common::Error ProcessChunk(ChunkType type, std::unique_ptr<ChunkReader>& reader,
                             const BackupRequest& request) override;
  Common::Error DoRestore(const BackupRequest& request) override;
  Common::Error ProcessWinntStream(ChunkReader& reader, const WinntStreamHeader& header,
                                   BackupCallback* callback) override;

  // Ends a restore that succeeded so far. Nothing changes the entry afterwards.
  Common::Error PutInPlace() {
    target_.PutInPlace();
    return target_.Failure();
  }

 protected:
  RestoreTarget& Target() { return target_; }

 private:
  bool ProcessNextChunk(const BackupRequest& request);
  bool Read(ChunkReader& reader, void* value, std::size_t size);
  void RestoreContents(ChunkType type, std::unique_ptr<ChunkReader>& reader,
                       BackupCallback* callback);
  void ReadTypeRecord(ChunkReader& reader);
  void CreateFromTypeRecord(std::string_view details);
  void Finish(const BackupRequest& request);
  bool RestoreSecurity(const BackupRequest& request);
  void RestorePermissions(bool owner_restored);

  TimesRecord times_;
  std::uint32_t attributes_ = i_dir::iterator::kUnknown;
  std::uint32_t name_flags_ = 0;
  std::optional<TypeRecord> type_record_;
  RestoreTarget target_;
};

}  // namespace RestoreHelpers
