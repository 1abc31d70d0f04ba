#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "core/common/error.h"
#include "core/common/non_copyable.h"
#include "core/common/text.h"
#include "core/file/chunk_format.h"
#include "core/file/chunk_stream.h"
#include "core/include/file/dir.h"
#include "core/include/file/file.h"
#include "core/include/file/ioctl.h"

// An entry other than a regular file that a restore made, held open from right after it was made,
// so that it is changed through the descriptor and never through its name, which whoever may write
// to the directory can swap. Each change sets the directory's last error; `name` is the entry's,
// for the error alone.
class MadeEntry {
 public:
  virtual ~MadeEntry() = default;

  virtual std::optional<std::uint64_t> Inode() const = 0;
  virtual void SetOwner(o_dir& directory, const char16_t* name, std::uint32_t owner,
                        std::uint32_t group) = 0;
  // A symbolic link has neither permissions nor times of its own: "not supported".
  virtual void SetPermissions(o_dir& directory, const char16_t* name, std::uint32_t mode) = 0;
  virtual void SetTimes(o_dir& directory, const char16_t* name, const FileTimes& times) = 0;
};

// Where a restore writes a regular file before the file takes its name, and how it holds the other
// entries it makes. The platform supplies it.
class StagingFiles {
 public:
  // Creates `name` so that only its owner can open it, and fails with "already exists" when
  // anything has that name, a symbolic link included. Null on failure, with the reason as the
  // directory's last error.
  [[nodiscard]] virtual o_file* Create(o_dir& directory, const char16_t* name) const = 0;

  // The inode of a file that Create made, as the open file tells it: its name may lead to another
  // by now. Nothing when the file cannot tell.
  virtual std::optional<std::uint64_t> InodeOf(o_file& file) const = 0;

  // Opens the entry `name` that was just made as `kind`, without following a link. Null when it
  // cannot, or when the name leads to another kind by now, with the reason as the directory's last
  // error.
  [[nodiscard]] virtual std::unique_ptr<MadeEntry> Open(o_dir& directory, const char16_t* name,
                                                        EntryKind kind) const = 0;

  // The permissions of a file that the stream gives none.
  virtual std::uint32_t DefaultMode() const = 0;

  // Each changes a file that Create made through the open file, never through a name, since
  // whoever may write to the directory can swap that. `name` is the file's, for the error alone.
  // A failure is the directory's last error.
  virtual void SetOwner(o_dir& directory, o_file& file, const char16_t* name, std::uint32_t owner,
                        std::uint32_t group) const = 0;
  virtual void SetPermissions(o_dir& directory, o_file& file, const char16_t* name,
                              std::uint32_t mode) const = 0;

  // What the permission bits `mode` of the entry `name` grant, as a file that replaces it takes
  // them over. A failure is the directory's last error.
  virtual std::uint32_t GrantedPermissions(o_dir& directory, const char16_t* name,
                                           std::uint32_t mode) const = 0;

 protected:
  ~StagingFiles() = default;
};

// The one entry that a restore creates, and the restore's first failure.
//
// Once there is a failure nothing more is changed, and the destructor removes what was created,
// except a directory, which may hold restored children.
//
// A regular file is written under a name of its own, open to its owner alone, and replaces what
// has its name only in PutInPlace. Until then an existing file, and every other name of it, stays
// as it was; the destructor removes a file that never took its name.
//
// The entry stays inside the directory: its name may neither climb out nor lead through a link,
// such as one that an earlier restore made. The directory works by path, so another process that
// can write to it can still slip a link in between a check and the call that follows it. An entry
// is therefore changed only through what was opened right after it was made; the one step by name
// afterwards is a regular file's rename.
class RestoreTarget : Common::NonCopyable {
 public:
  // `directory` and `staging` must outlive the target. A name that leaves the directory is the
  // first failure.
  RestoreTarget(o_dir& directory, const char16_t* name, const StagingFiles& staging);
  ~RestoreTarget();

  const Common::String& Name() const { return name_; }
  bool IsCreated() const { return kind_.has_value(); }

  // Null unless the entry was created as a regular file.
  o_file* FileTarget() const { return file_target_.get(); }

  const Common::Error& Failure() const { return error_; }
  void DropFailure() { error_ = {}; }

  // Keeps `outcome` when it is the first failure. Answers whether there still is none.
  bool Record(Common::Error outcome);

  // Each creates the entry unless it already was, and fails when that was as another kind. An
  // existing file is replaced and an existing directory accepted; nothing else is replaced.
  bool MayCreateDirectory();
  bool MayCreateFile();
  bool MayCreateNode(EntryKind kind, std::uint32_t mode, DeviceNumbers device);
  bool MayCreateLink(const char16_t* link_target);

  // Fails when the name no longer leads to the entry that was created.
  bool CheckStillInPlace();

  // Gives a regular file its name. A file that got no permissions takes those of the file it
  // replaces, without the set-id bits, or else the default ones. Fails when the name then leads to
  // anything else. Nothing changes the entry afterwards.
  bool PutInPlace();

  // What the directory does not support is no failure.
  void SetDOSAttributes(std::uint32_t attributes);
  bool SetUnixOwner(std::uint32_t owner, std::uint32_t group);  // Whether the entry now has them.
  void SetUnixPermissions(std::uint32_t mode);
  // A modification time of 0 becomes the second time, an access time of 0 the modification time.
  void SetTimes(std::uint64_t modification, std::uint64_t second, std::uint64_t access);
  void SetNameFlags(std::uint32_t flags);  // Never fails.

  // Puts the failure to the request's callback. Without one it is to be ignored.
  BackupCallback::Decision Ask4SecurityWriting(const BackupRequest& request) const;

 private:
  template <class Create>
  bool MayCreate(EntryKind kind, Create create);
  bool CheckPlace(EntryKind kind);
  bool IsAtItsName();
  bool CreateFile();
  Common::String StagingName() const;
  const Common::String& Place() const { return staging_name_ ? *staging_name_ : name_; }
  std::unique_ptr<i_dir::iterator> FindExisting(const Common::String& name);
  bool TakeDirectoryError(Common::ErrorCode tolerated = 0);

  o_dir& directory_;
  i_dir* const readable_directory_;  // The same object, when it has that side.
  const StagingFiles& staging_;
  Common::String name_;  // Without "." and "..", or "." for the directory itself.
  std::optional<Common::String> staging_name_;  // Of a file until it is in place.
  bool permissions_set_ = false;
  std::optional<std::uint32_t> replaced_mode_;  // Of the file that has the name, if one had.
  std::optional<EntryKind> kind_;
  std::optional<std::uint64_t> inode_;  // Of the created entry, when the directory can tell.
  std::unique_ptr<o_file> file_target_;
  std::unique_ptr<MadeEntry> made_;  // Any other entry, once created.
  Common::Error error_;
  const int exceptions_at_start_ = std::uncaught_exceptions();
};
