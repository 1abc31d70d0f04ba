#include "core/file/unix/posix_restore.h"

#include <linux/limits.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/text.h"
#include "core/file/chunk_format.h"
#include "core/file/chunk_stream.h"
#include "core/file/file_errors.h"
#include "core/file/restore.h"
#include "core/file/unix/file_name_codec.h"
#include "core/file/unix/posix_dir.h"
#include "core/file/unix/posix_file.h"

using Common::Error;

namespace {

constexpr Common::SourceFile kSource{"core/file/unix/posix_restore"};

constexpr char kCapabilityName[] = "security.capability";

// These describe the machine that the file came from, and another one may not know them.
bool IsOptionalAttribute(std::string_view name) {
  return name == "security.selinux" || name == "trusted.pfcache";
}

class PosixStagingFiles final : public StagingFiles {
 public:
  o_file* Create(o_dir& directory, const char16_t* name) const override {
    if (auto* const posix = dynamic_cast<posix_dir*>(&directory)) return posix->CreatePrivate(name);
    directory.SetError(MakeFileError(FileErrors::NotSupported, kSource.At("Create", __LINE__)));
    return nullptr;
  }

  std::uint32_t DefaultMode() const override { return posix_dir::DefaultFileMode(); }
};

constexpr PosixStagingFiles kStagingFiles;

class PosixRestoreChunkProcessor final : public RestoreHelpers::CommonRestoreChunkProcessor {
 public:
  PosixRestoreChunkProcessor(o_dir& dir, const char16_t* dir_path, const char16_t* name)
      : CommonRestoreChunkProcessor(dir, name, kStagingFiles),
        dir_path_(dir_path ? dir_path : u"") {}

  Error ProcessChunk(ChunkType type, std::unique_ptr<ChunkReader>& reader,
                     const BackupRequest& request) override {
    if (dir_path_.empty()) return ChunkError(FileErrors::Read, __LINE__);
    if (Error error = CommonRestoreChunkProcessor::ProcessChunk(type, reader, request)) {
      return error;
    }
    return type == ChunkType::ExtendedAttributes && File() ? RestoreAttributes(*reader) : Error();
  }

  // Changing the owner clears file capabilities, so they go on after everything else.
  Error RestoreCapability() {
    if (capability_) Target().Record(SetXattr(kCapabilityName, *capability_));
    return Target().Failure();
  }

 private:
  static Error ChunkError(Common::ErrorCode code, std::uint32_t line) {
    return MakeFileError(code, kSource.At("ProcessChunk", line));
  }

  posix_file* File() { return dynamic_cast<posix_file*>(Target().FileTarget()); }

  Error RestoreAttributes(ChunkReader& reader) {
    while (true) {
      XattrHeader header;
      std::uint64_t count = 0;
      reader.Read(&header, sizeof header, count);
      if (reader.HasError() || count == 0) return reader.TakeError();
      if (count != sizeof header) return ChunkError(FileErrors::EndOfFile, __LINE__);
      if (Error error = RestoreAttribute(reader, header)) return error;
    }
  }

  Error RestoreAttribute(ChunkReader& reader, const XattrHeader& header) {
    if (header.value_size > XATTR_SIZE_MAX) return ChunkError(FileErrors::Corrupted, __LINE__);
    std::string name(header.name_size, '\0');
    std::string value(header.value_size, '\0');
    reader.Read(name.data(), name.size());
    if (!reader.HasError()) reader.Read(value.data(), value.size());
    if (reader.HasError()) return reader.TakeError();

    // The system reads a name up to its first zero.
    if (std::string_view(name.c_str()) != kCapabilityName) return SetXattr(name.c_str(), value);
    capability_ = std::move(value);
    return {};
  }

  Error SetXattr(const char* name, std::string_view value) {
    if (fsetxattr(File()->Descriptor(), name, value.data(), value.size(), 0) == 0) return {};
    const int number = errno;
    if (number == EOPNOTSUPP && IsOptionalAttribute(name)) return {};

    const std::string path = FileNameCodec::ToNative(dir_path_ + Target().Name());
    errno = number;
    return MapErrnoToFileError(FileErrors::Write, kSource.At("SetXattr", __LINE__), path.c_str(),
                               name);
  }

  const Common::String dir_path_;
  std::optional<std::string> capability_;
};

}  // namespace

Error PosixRestoreFile(o_dir& dir, const char16_t* dir_path, const char16_t* name,
                       const BackupRequest& request) {
  PosixRestoreChunkProcessor processor(dir, dir_path, name);
  Error error = processor.DoRestore(request);
  if (!error) error = processor.RestoreCapability();
  if (!error) error = processor.PutInPlace();
  if (!error || error.Code() == FileErrors::Restore) return error;
  return MakeFileError(FileErrors::Restore, kSource.At("PosixRestoreFile", __LINE__), error);
}
