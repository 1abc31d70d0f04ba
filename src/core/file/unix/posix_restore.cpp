/*
 * Restores one backed-up entry on a POSIX file system, adding descriptor-based system calls and
 * extended attributes to the common restore logic. Each chunk goes through the base class first;
 * an attributes chunk is then read record by record and set on the file being restored. File
 * capabilities are the exception: they wait in the processor until the other chunks are done and
 * are set just before the entry is put in place. The staging object and the entries it opens
 * report failures through the directory's last error, while the processor returns its own.
 */
#include "core/file/unix/posix_restore.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/safe_close.h"
#include "core/common/text.h"
#include "core/file/chunk_format.h"
#include "core/file/chunk_stream.h"
#include "core/file/file_errors.h"
#include "core/file/restore.h"
#include "core/file/unix/descriptor_changes.h"
#include "core/file/unix/file_name_codec.h"
#include "core/file/unix/native.h"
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

constexpr char kAccessAclName[] = "system.posix_acl_access";

// An access ACL as the kernel stores it: a version, then a tag, permissions and an id for each
// entry, all little-endian.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::size_t kAclHeaderSize = 4;
constexpr std::size_t kAclEntrySize = 8;
constexpr std::uint16_t kAclOwningGroup = 0x04;
constexpr std::uint16_t kAclMask = 0x10;
constexpr std::uint32_t kGroupShift = 3;
// The group's three bits within a Unix mode: 07 << 3 is 070.
constexpr std::uint32_t kGroupBits = 07 << kGroupShift;

std::uint32_t LittleEndianAt(std::string_view bytes, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  // Runs from the highest byte down, so that the first byte ends up lowest: 02 00 00 00 gives 2,
  // and 10 00 gives 0x10. The caller sees to it that the range lies within `bytes`.
  for (std::size_t i = size; i-- > 0;) {
    // Without the cast a byte above 0x7F could be sign-extended and set all the higher bits.
    value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

// Empty when the entry has none or it cannot be read.
std::string ReadAccessAcl(const char* path) {
  std::string acl;
  for (int attempt = 0; attempt < 3; ++attempt) {  // It may grow between the two calls.
    const ssize_t size = lgetxattr(path, kAccessAclName, nullptr, 0);
    if (size <= 0) return {};
    acl.resize(static_cast<std::size_t>(size));
    const ssize_t read = lgetxattr(path, kAccessAclName, acl.data(), acl.size());
    // The ACL may also have shrunk since its size was asked for, so only the bytes really read
    // count.
    if (read >= 0) return acl.substr(0, static_cast<std::size_t>(read));
    // ERANGE means that it outgrew the buffer, and the next round asks for the size again.
    if (errno != ERANGE) return {};
  }
  return {};
}

// With an extended ACL the group bits of a mode are its mask, which bounds every named entry; the
// owning group has an entry of its own, and gets no more of it than the mask allows.
std::uint32_t WithOwningGroupOfAcl(std::string_view acl, std::uint32_t mode) {
  // The first test also catches the empty result of ReadAccessAcl, and keeps the subtraction after
  // it from wrapping around.
  if (acl.size() < kAclHeaderSize || (acl.size() - kAclHeaderSize) % kAclEntrySize != 0 ||
      LittleEndianAt(acl, 0, 4) != kAclVersion) {
    return mode;
  }
  std::optional<std::uint32_t> owning_group, mask;
  for (std::size_t entry = kAclHeaderSize; entry < acl.size(); entry += kAclEntrySize) {
    const std::uint32_t tag = LittleEndianAt(acl, entry, 2);
    const std::uint32_t permissions = LittleEndianAt(acl, entry + 2, 2) & 07;
    if (tag == kAclOwningGroup) owning_group = permissions;
    if (tag == kAclMask) mask = permissions;
  }
  // A minimal ACL has no mask, and the group bits of the mode are then the owning group's already.
  if (!owning_group || !mask) return mode;
  // With mode 0670, a mask of 7 and an owning group entry of 5, the group gets 5 & 7 = 5, and the
  // result is 0650.
  return (mode & ~kGroupBits) | (*owning_group & *mask) << kGroupShift;
}

// Held with O_PATH: opening a FIFO or a device for real could block or act on the device, and a
// directory that may not be read could not be opened at all.
class PosixMadeEntry final : public MadeEntry {
 public:
  // Takes over the descriptor, which the destructor closes.
  PosixMadeEntry(int descriptor, const struct stat& status)
      : descriptor_(descriptor), status_(status) {}
  ~PosixMadeEntry() override { SafeClose(descriptor_); }

  std::optional<std::uint64_t> Inode() const override { return status_.st_ino; }

  void SetOwner(o_dir& directory, const char16_t* name, std::uint32_t owner,
                std::uint32_t group) override {
    Change(directory, [&](posix_dir& dir) { dir.SetFileOwner(descriptor_, name, owner, group); });
  }

  void SetPermissions(o_dir& directory, const char16_t* name, std::uint32_t mode) override {
    if (IsLink()) return Unsupported(directory, kSource.At("SetUnixPermissions", __LINE__));
    Change(directory, [&](posix_dir& dir) { dir.SetFilePermissions(descriptor_, name, mode); });
  }

  void SetTimes(o_dir& directory, const char16_t*, const FileTimes& times) override {
    const Common::LineTag location = kSource.At("SetTimes", __LINE__);
    if (IsLink()) return Unsupported(directory, location);
    if (ChangeTimesOf(descriptor_, times) != 0) {
      return directory.SetError(MakeFileError(FileErrors::Write, location));
    }
    // The directory may still hold the error of an earlier call, and callers judge this one by
    // what they find there.
    directory.ClearError();
  }

 private:
  bool IsLink() const { return S_ISLNK(status_.st_mode); }

  // A link has neither a mode nor times of its own.
  static void Unsupported(o_dir& directory, Common::LineTag location) {
    directory.SetError(MakeFileError(FileErrors::NotSupported, location));
  }

  // Only directories that could make the entry come here.
  template <class Call>
  static void Change(o_dir& directory, Call call) {
    if (auto* const dir = dynamic_cast<posix_dir*>(&directory)) return call(*dir);
    directory.SetError(MakeFileError(FileErrors::AccessDenied, kSource.At("Change", __LINE__)));
  }

  const int descriptor_;
  // Taken when the entry was opened. The type and the inode number stay valid, but the owner, mode
  // and times in it go stale once they are changed.
  const struct stat status_;
};

class PosixStagingFiles final : public StagingFiles {
 public:
  o_file* Create(o_dir& directory, const char16_t* name) const override {
    if (auto* const posix = dynamic_cast<posix_dir*>(&directory)) return posix->CreatePrivate(name);
    directory.SetError(MakeFileError(FileErrors::NotSupported, kSource.At("Create", __LINE__)));
    return nullptr;
  }

  std::optional<std::uint64_t> InodeOf(o_file& file) const override {
    auto* const created = dynamic_cast<posix_file*>(&file);
    struct stat status;
    // A file of another kind and a failed fstat both give no inode, and neither records an error.
    if (!created || fstat(created->Descriptor(), &status) != 0) return std::nullopt;
    return status.st_ino;
  }

  std::unique_ptr<MadeEntry> Open(o_dir& directory, const char16_t* name,
                                  EntryKind kind) const override {
    const Common::LineTag location = kSource.At("MayCreate", __LINE__);
    auto* const posix = dynamic_cast<posix_dir*>(&directory);
    if (!posix) {
      directory.SetError(MakeFileError(FileErrors::NotSupported, location));
      return nullptr;
    }
    const std::string path = posix->GetPath(name);
    if (path.empty()) return nullptr;
    const int type = kind == EntryKind::Directory ? O_DIRECTORY : 0;
    // Together with O_PATH, O_NOFOLLOW opens a symbolic link itself instead of failing on it.
    const int descriptor = open(path.c_str(), O_PATH | type | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor == -1) {
      directory.SetError(MapErrnoToFileError(FileErrors::Open, location, path.c_str()));
      return nullptr;
    }
    struct stat status;
    // The name may lead to something else by now, so the type must match the kind asked for;
    // otherwise an owner or mode meant for a FIFO could land on a file that took its name.
    if (fstat(descriptor, &status) != 0 || (status.st_mode & S_IFMT) != TypeOfKind(kind)) {
      SafeClose(descriptor);
      directory.SetError(MakeFileError(FileErrors::Open, location));
      return nullptr;
    }
    return CatchNoMemory(directory, location, [&] {
      try {
        return std::make_unique<PosixMadeEntry>(descriptor, status);
      } catch (...) {
        // Until the entry exists nothing else owns the descriptor, so it would leak if the
        // allocation threw.
        SafeClose(descriptor);
        throw;
      }
    });
  }

  std::uint32_t DefaultMode() const override { return posix_dir::DefaultFileMode(); }

  void SetOwner(o_dir& directory, o_file& file, const char16_t* name, std::uint32_t owner,
                std::uint32_t group) const override {
    Change(directory, file, [&](posix_dir& dir, posix_file& created) {
      dir.SetFileOwner(created.Descriptor(), name, owner, group);
    });
  }

  void SetPermissions(o_dir& directory, o_file& file, const char16_t* name,
                      std::uint32_t mode) const override {
    Change(directory, file, [&](posix_dir& dir, posix_file& created) {
      dir.SetFilePermissions(created.Descriptor(), name, mode);
    });
  }

  std::uint32_t GrantedPermissions(o_dir& directory, const char16_t* name,
                                   std::uint32_t mode) const override {
    auto* const posix = dynamic_cast<posix_dir*>(&directory);
    if (!posix) return mode;
    const std::string path = posix->GetPath(name);
    // The mode comes back unchanged when there is no path or no usable ACL. The ACL is read by
    // path without following a link.
    return path.empty() ? mode : WithOwningGroupOfAcl(ReadAccessAcl(path.c_str()), mode);
  }

 private:
  // Only files that Create made come here.
  template <class Call>
  static void Change(o_dir& directory, o_file& file, Call call) {
    auto* const dir = dynamic_cast<posix_dir*>(&directory);
    auto* const created = dynamic_cast<posix_file*>(&file);
    if (dir && created) return call(*dir, *created);
    directory.SetError(MakeFileError(FileErrors::AccessDenied, kSource.At("Change", __LINE__)));
  }
};

// Constant and without members of its own, so one object can serve every restore.
constexpr PosixStagingFiles kStagingFiles;

class PosixRestoreChunkProcessor final : public RestoreHelpers::CommonRestoreChunkProcessor {
 public:
  PosixRestoreChunkProcessor(o_dir& dir, const char16_t* dir_path, const char16_t* name)
      : CommonRestoreChunkProcessor(dir, name, kStagingFiles),
        dir_path_(dir_path ? dir_path : u"") {}

  Error ProcessChunk(ChunkType type, std::unique_ptr<ChunkReader>& reader,
                     const BackupRequest& request) override {
    // The constructor turns a null path into an empty one, and either is refused here before the
    // chunk reaches the base class.
    if (dir_path_.empty()) return ChunkError(FileErrors::Read, __LINE__);
    if (Error error = CommonRestoreChunkProcessor::ProcessChunk(type, reader, request)) {
      return error;
    }
    // File() is asked only after the base class has handled the chunk. Without a file the
    // attributes are skipped and the chunk counts as done. The base class must leave `reader` in
    // place for this type, since it is dereferenced here.
    return type == ChunkType::ExtendedAttributes && File() ? RestoreAttributes(*reader) : Error();
  }

  // Changing the owner clears file capabilities, so they go on after everything else.
  Error RestoreCapability() {
    // A capability is kept only when there was a file to put it on, which SetXattr relies on.
    if (capability_) Target().Record(SetXattr(kCapabilityName, *capability_));
    return Target().Failure();
  }

 private:
  static Error ChunkError(Common::ErrorCode code, std::uint32_t line) {
    return MakeFileError(code, kSource.At("ProcessChunk", line));
  }

  // Null when the target has no file, or one of another kind.
  posix_file* File() { return dynamic_cast<posix_file*>(Target().FileTarget()); }

  // The chunk is a run of records, each a header followed directly by the name and the value.
  Error RestoreAttributes(ChunkReader& reader) {
    while (true) {
      XattrHeader header;
      std::uint64_t count = 0;
      reader.Read(&header, sizeof header, count);
      // The chunk may end only between two records. Without a read error, TakeError then gives an
      // empty error, which means success.
      if (reader.HasError() || count == 0) return reader.TakeError();
      // Some bytes but not a whole header: the chunk broke off inside a record.
      if (count != sizeof header) return ChunkError(FileErrors::EndOfFile, __LINE__);
      if (Error error = RestoreAttribute(reader, header)) return error;
    }
  }

  Error RestoreAttribute(ChunkReader& reader, const XattrHeader& header) {
    // Linux takes no value above this limit, so a larger size means a damaged record. It is tested
    // before memory is set aside for the value.
    if (header.value_size > XATTR_SIZE_MAX) return ChunkError(FileErrors::Corrupted, __LINE__);
    std::string name(header.name_size, '\0');
    std::string value(header.value_size, '\0');
    reader.Read(name.data(), name.size());
    if (!reader.HasError()) reader.Read(value.data(), value.size());
    if (reader.HasError()) return reader.TakeError();

    // The system reads a name up to its first zero.
    if (std::string_view(name.c_str()) != kCapabilityName) return SetXattr(name.c_str(), value);
    // If the attribute comes twice, the last value wins.
    capability_ = std::move(value);
    return {};
  }

  Error SetXattr(const char* name, std::string_view value) {
    // Flags of 0 create the attribute or replace an existing one.
    if (fsetxattr(File()->Descriptor(), name, value.data(), value.size(), 0) == 0) return {};
    // Kept because the path conversion below may change errno, which is put back before the error
    // is made from it.
    const int number = errno;
    // Only a file system that does not support the attribute is forgiven; EPERM on
    // "security.selinux" still fails the restore.
    if (number == EOPNOTSUPP && IsOptionalAttribute(name)) return {};

    // The directory path ends with a separator, so the name can follow at once. The path serves
    // the error message only.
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
  // Each step runs only when those before it succeeded, so an entry whose capability could not be
  // set is never put in place.
  if (!error) error = processor.RestoreCapability();
  if (!error) error = processor.PutInPlace();
  // An error that already has the outer code is passed on as it is, not wrapped in a second one.
  if (!error || error.Code() == FileErrors::Restore) return error;
  return MakeFileError(FileErrors::Restore, kSource.At("PosixRestoreFile", __LINE__), error);
}
