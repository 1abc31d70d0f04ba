#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/common/text.h"
#include "core/file/unix/posix_file.h"
#include "core/include/file/dir.h"
#include "core/include/file/ioctl.h"

// A directory of the file system, known by its path alone: it holds no descriptor and need not
// exist.
//
// Names are joined to the path as text, so an absolute name replaces it and ".." drops its last
// component. Only this class's own iterators and identifiers are accepted.
class posix_dir : public rio_dir {
 public:
  class stat_iterator;
  class self_iterator;
  class iterator;

  explicit posix_dir(std::string native_path) noexcept : path_(std::move(native_path)) {}

  i_file* OpenForRead(const char16_t* name, bool shared) override;
  i_file* OpenForRead(i_dir::iterator* entry, bool shared) override;
  i_file* OpenForRead(const file_identifier* entry, bool shared) override;
  posix_dir* OpenDir(const char16_t* name) override;
  posix_dir* OpenDir(i_dir::iterator* entry) override;
  posix_dir* OpenDir(const file_identifier* entry) override;
  posix_dir* OpenContainingDir(const char16_t*& path) override;
  posix_dir* OpenSpecialDir(SpecialDir id) override;
  i_dir::iterator* GetIterator() override;
  i_dir::iterator* GetIterator(const char16_t* name) override;
  i_dir::iterator* GetIterator(const file_identifier* entry) override;
  i_dir::iterator* GetSelfIterator() override;
  const char16_t* GetDirectoryPath() override;
  Location CompareLocation(const i_dir* other) const override;
  int CompareIdentifiers(const file_identifier* a, const file_identifier* b) const override;
  std::uint32_t GetCapabilities() const override { return 131; }
  void GetDriveSize(std::uint64_t& total, std::uint64_t& free, std::uint64_t& available) override;
  bool IsPathSeparator(char16_t c) const override { return c == u'/'; }
  char16_t GetPathSeparator() const override { return u'/'; }
  bool IsCaseSensitive() const override { return true; }
  void IOCTL(IoctlRequest& request) override;
  void EnableNotification(NotificationCallback* callback) override;
  void RearmNotification() override;

  ~posix_dir() override;

  ro_file* OpenForWrite(const char16_t* name, bool shared) override;
  ro_file* OpenForWrite(i_dir::iterator* entry, bool shared) override;
  ro_file* OpenForWrite(const file_identifier* entry, bool shared) override;
  rio_file* OpenForReadWrite(const char16_t* name, bool shared) override;
  rio_file* OpenForReadWrite(i_dir::iterator* entry, bool shared) override;
  rio_file* OpenForReadWrite(const file_identifier* entry, bool shared) override;
  rio_file* Create(const char16_t* name, bool shared, const AccessRights* rights) override;
  // Creates a file that only its owner can open, locked whole, and fails when anything has the
  // name already, a symbolic link included.
  rio_file* CreatePrivate(const char16_t* name);
  // The permissions that Create gives a file without rights of its own: 0644 less the process's
  // umask, or 0600 when the umask cannot be read.
  static mode_t DefaultFileMode();

  void Remove(const char16_t* name) override;
  void Rename(const char16_t* from, const char16_t* to) override;
  void CreateHardLink(const char16_t* link, const char16_t* existing) override;
  void CreateSymLink(const char16_t* link, const char16_t* target) override;
  void CreateDir(const char16_t* name, const AccessRights* rights) override;
  void RemoveDir(const char16_t* name) override;
  void SetAccessRights(const char16_t* name, const AccessRights* rights) override;
  void SetUnixPermissions(const char16_t* name, std::uint32_t mode) override;
  void SetUnixOwner(const char16_t* name, std::uint32_t uid, std::uint32_t gid) override;
  void CreateDeviceNode(const char16_t* name, EntryKind kind, std::uint32_t mode,
                        std::uint32_t device_major, std::uint32_t device_minor) override;

  // Opens a native path with the flags of open(2), closed on exec. Unless the file is `shared` it
  // is locked whole, without waiting, and O_TRUNC takes effect only once the lock is held.
  [[nodiscard]] virtual posix_file* Open(const char* path, int flags, bool shared, mode_t mode);

  // The same as SetUnixOwner and SetUnixPermissions for an entry that is open, through its
  // descriptor, so that no name is followed. An O_PATH descriptor of a link changes the link
  // itself. `name` is the entry's, for the error alone.
  virtual void SetFileOwner(int descriptor, const char16_t* name, std::uint32_t uid,
                            std::uint32_t gid);
  virtual void SetFilePermissions(int descriptor, const char16_t* name, std::uint32_t mode);

  const std::string& NativePath() const { return path_; }

  // The native path of an entry. Each clears the last error; or sets it and gives an empty path,
  // so that an entry which cannot be named never stands for the directory itself.
  std::string GetPath(const char* native_name);
  std::string GetPath(const char16_t* name);
  std::string GetPath(i_dir::iterator* entry);
  std::string GetPath(const file_identifier* entry);

 private:
  friend class DirectoryPoller;
  struct NotificationNode;

  template <class Name>
  posix_file* OpenEntry(Name name, int flags, bool shared, mode_t mode = 0);
  template <class Name>
  posix_dir* OpenEntryAsDir(Name name);
  i_dir::iterator* IterateOver(std::string path);
  template <class Call>
  void ChangeEntry(const char16_t* name, Common::ErrorCode code, Common::LineTag location,
                   Call call);
  bool RequirePath(const std::string& path, Common::ErrorCode code, Common::LineTag location);
  bool RequireNoLink(const std::string& path, Common::LineTag location);
  void TakeFileChangeResult(int result, const char16_t* name, Common::LineTag location);

  void Serve(SetEntryTimesRequest& request);
  void Serve(BackupEntryRequest& request);
  void Serve(RestoreEntryRequest& request);
  void Serve(GetSystemPathRequest& request);
  void Serve(GetFileSystemTypeRequest& request);

  const std::string path_;
  Common::String display_path_;               // Filled on first use.
  NotificationNode* notification_ = nullptr;  // Guarded by the poller's mutex.
};

// The directory that was current at the first call; later changes are not seen.
std::unique_ptr<posix_dir> OpenCurrentDir();
