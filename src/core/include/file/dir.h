#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "core/common/non_copyable.h"
#include "core/common/trace.h"
#include "core/include/file/file.h"
#include "core/include/file/file_object.h"

// The directory interfaces.
//
// Names are relative to the directory, and "." is the directory itself. The caller owns what a
// factory returns (see Own); null means failure, and the directory then holds the reason. An
// operation that has a default records "not supported" unless its body says otherwise.

class rio_dir;

// Stored in backups, where any value may turn up.
enum class EntryKind : std::uint32_t {
  Regular = 0,
  CharacterDevice = 1,
  BlockDevice = 2,
  Fifo = 3,
  Socket = 4,
  SymbolicLink = 5,
  Directory = 128,

  // Kinds of other platforms: a regular file, and two directories that are never entered.
  ForeignRegular = 6,
  OpaqueDirectory1 = 150,
  OpaqueDirectory2 = 151,
};

enum class SpecialDir : std::uint32_t {
  CommonData = 143,
  UserData = 144,
  UserLocalData = 145,
  Temporary = 149,
  Logs = 156,
};

// The values of a factory's `shared` argument: a lock on the whole file from the moment it is
// opened, or locks on ranges when they are asked for.
inline constexpr bool kLockWholeFile = false;
inline constexpr bool kShared = true;

struct AccessRights {
  std::uint32_t unused = 0;
  std::uint32_t mode = 0;  // Unix permission bits.
};

// Names one entry of a directory, independently of the iterator that found it.
class file_identifier {
 public:
  virtual ~file_identifier() = default;
  [[nodiscard]] virtual file_identifier* Clone() const = 0;
};

// Is told when a directory changes. It starts with one reference, its creator's.
class NotificationCallback : Common::NonCopyable {
 public:
  // Runs on the polling thread; what it throws is traced. `directory` lives for this call only and
  // shares the notification of the one that changed, so it can be used to re-arm.
  virtual void OnChange(rio_dir& directory) = 0;
  virtual void Reserved1() {}
  virtual void Destroy() = 0;  // Runs on the thread that releases the last reference.

  void AddReference() noexcept { references_.fetch_add(1, std::memory_order_relaxed); }
  // What Destroy throws is traced: it may run on the polling thread, and it runs where nobody
  // expects a release to fail.
  void Release() noexcept {
    if (references_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    try {
      Destroy();
    } catch (...) {
      Common::TraceCurrentException(Common::TraceLevel::HandledFailure, "a change notification");
    }
  }

 protected:
  ~NotificationCallback() = default;

 private:
  std::atomic<std::uint64_t> references_{1};
};

class i_dir : public virtual file_object {
 public:
  class iterator;

  // Where another directory lies, seen from this one.
  enum class Location : int { Same = 0, Inside = 1, Elsewhere = 2 };

  [[nodiscard]] virtual i_file* OpenForRead(const char16_t* name, bool shared) = 0;
  [[nodiscard]] virtual i_file* OpenForRead(iterator* entry, bool shared) = 0;
  [[nodiscard]] virtual i_file* OpenForRead(const file_identifier* entry, bool shared) = 0;

  // The directory need not exist.
  [[nodiscard]] virtual i_dir* OpenDir(const char16_t* name) = 0;
  [[nodiscard]] virtual i_dir* OpenDir(iterator* entry) = 0;
  [[nodiscard]] virtual i_dir* OpenDir(const file_identifier* entry) = 0;

  // Opens the directory part of `path`, and moves `path` on to its last component.
  [[nodiscard]] virtual i_dir* OpenContainingDir(const char16_t*& path) = 0;
  [[nodiscard]] virtual i_dir* Clone() { return nullptr; }
  [[nodiscard]] virtual i_dir* OpenSpecialDir(SpecialDir id);

  // Over every entry, over one entry, and over the directory itself.
  [[nodiscard]] virtual iterator* GetIterator() = 0;
  [[nodiscard]] virtual iterator* GetIterator(const char16_t* name) = 0;
  [[nodiscard]] virtual iterator* GetIterator(const file_identifier* entry) = 0;
  [[nodiscard]] virtual iterator* GetSelfIterator() = 0;

  // Ends with a separator, and is valid while the directory lives.
  virtual const char16_t* GetDirectoryPath() { return nullptr; }
  virtual Location CompareLocation(const i_dir* other) const = 0;
  // Orders as strcmp does.
  virtual int CompareIdentifiers(const file_identifier* a, const file_identifier* b) const = 0;

  virtual std::uint32_t GetCapabilities() const { return 137; }
  virtual void GetDriveSize(std::uint64_t& total, std::uint64_t& free, std::uint64_t& available);
  virtual void GetVolumeLabel(char16_t* buffer, std::uint32_t size);
  virtual bool IsPathSeparator(char16_t c) const { return c == u'/' || c == u'\\'; }
  virtual char16_t GetPathSeparator() const { return u'\\'; }
  virtual bool IsCaseSensitive() const { return false; }

  void IOCTL(IoctlRequest& request) override;

  // Reports the next change to `callback`, on which it takes a reference; null switches that off.
  // After one report nothing more comes until the notification is re-armed.
  virtual void EnableNotification(NotificationCallback* callback);
  virtual void RearmNotification() {}

  // The directory and the identifier of what `entry` leads to. The default follows no link.
  [[nodiscard]] virtual std::pair<i_dir*, file_identifier*> ResolveSymLinks(
      const file_identifier* entry);

  virtual std::uint64_t Reserved26() { return 0; }
  virtual std::pair<std::uint64_t, std::uint64_t> Reserved27() { return {}; }
  virtual std::uint64_t Reserved28() { return 0; }
};

// Walks the entries of a directory. It starts on the first, and ends by holding an error:
//
//   for (; !entry->HasError(); entry->Next()) ...
//
// Texts are valid until Next. Times are milliseconds since the epoch.
class i_dir::iterator : public virtual file_object {
 public:
  // In place of attributes, a mode, an owner or a group.
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;

  ~iterator() override = default;

  virtual void Next() = 0;
  [[nodiscard]] virtual file_identifier* GetIdentifier() = 0;
  virtual const char16_t* GetName() = 0;
  virtual std::uint64_t Reserved5() { return 0; }
  virtual const char16_t* GetShortName() { return GetName(); }
  virtual std::uint64_t Reserved7() { return 0; }
  virtual std::uint64_t GetSize() = 0;
  virtual std::uint64_t GetAllocatedSize() { return GetSize(); }
  virtual EntryKind GetType() = 0;
  virtual std::uint64_t GetModificationTime() { return 0; }
  virtual std::uint64_t GetChangeTime() { return 0; }
  virtual std::uint64_t GetCreationTime() { return 0; }
  virtual std::uint64_t GetAccessTime() { return 0; }
  virtual std::uint32_t GetDOSAttributes() { return kUnknown; }
  virtual std::uint32_t GetUnixMode() { return kUnknown; }
  virtual bool IsHidden() { return false; }
  virtual std::uint32_t GetUnixOwner() { return kUnknown; }
  virtual std::uint32_t GetUnixGroup() { return kUnknown; }
  virtual std::uint64_t Reserved20() { return 0; }
  virtual std::uint32_t GetLinkCount() { return 1; }
  virtual std::uint32_t GetDeviceMajor() { return 0; }
  virtual std::uint32_t GetDeviceMinor() { return 0; }
  virtual std::uint32_t Reserved24() { return 1; }
  virtual std::uint64_t GetInode() { return 0; }
  virtual const char16_t* GetLinkTarget() { return nullptr; }
};

class si_dir : public i_dir {
 public:
  [[nodiscard]] si_dir* OpenSpecialDir(SpecialDir id) override;
};

class ri_dir : public si_dir {
 public:
  [[nodiscard]] ri_dir* OpenSpecialDir(SpecialDir id) override;
};

// Null rights stand for the implementation's default.
class o_dir : public virtual file_object {
 public:
  // Neither creates nor truncates the file.
  [[nodiscard]] virtual o_file* OpenForWrite(const char16_t* name, bool shared) = 0;
  virtual void Remove(const char16_t* name) = 0;
  virtual void Rename(const char16_t* from, const char16_t* to) = 0;
  virtual void CreateHardLink(const char16_t* link, const char16_t* existing);
  virtual void CreateSymLink(const char16_t* link, const char16_t* target);
  virtual void CreateDir(const char16_t* name, const AccessRights* rights) = 0;
  virtual void RemoveDir(const char16_t* name) = 0;
  virtual void SetAccessRights(const char16_t* name, const AccessRights* rights);
  virtual void SetDOSAttributes(const char16_t* name, std::uint32_t attributes);
  virtual void SetUnixPermissions(const char16_t* name, std::uint32_t mode);
  virtual void SetUnixOwner(const char16_t* name, std::uint32_t uid, std::uint32_t gid);
  virtual void CreateDeviceNode(const char16_t* name, EntryKind kind, std::uint32_t mode,
                                std::uint32_t device_major, std::uint32_t device_minor);

  void IOCTL(IoctlRequest& request) override;

  // Empties the file when it exists.
  [[nodiscard]] virtual o_file* Create(const char16_t* name, bool shared,
                                       const AccessRights* rights) = 0;
  [[nodiscard]] virtual o_dir* OpenDir(const char16_t* name) = 0;
  [[nodiscard]] virtual o_dir* OpenContainingDir(const char16_t*& path) = 0;
};

class ro_dir : public o_dir {};

// Each of its factories serves both sides: called through o_dir, it gives the writable side of the
// same result.
class rio_dir : public ri_dir, public ro_dir {
 public:
  [[nodiscard]] rio_dir* OpenSpecialDir(SpecialDir id) override;

  [[nodiscard]] ro_file* OpenForWrite(const char16_t* name, bool shared) override = 0;
  [[nodiscard]] virtual ro_file* OpenForWrite(iterator* entry, bool shared) = 0;
  [[nodiscard]] virtual ro_file* OpenForWrite(const file_identifier* entry, bool shared) = 0;
  [[nodiscard]] virtual rio_file* OpenForReadWrite(const char16_t* name, bool shared) = 0;
  [[nodiscard]] virtual rio_file* OpenForReadWrite(iterator* entry, bool shared) = 0;
  [[nodiscard]] virtual rio_file* OpenForReadWrite(const file_identifier* entry, bool shared) = 0;
  [[nodiscard]] rio_file* Create(const char16_t* name, bool shared,
                                 const AccessRights* rights) override = 0;

  [[nodiscard]] rio_dir* OpenDir(const char16_t* name) override = 0;
  [[nodiscard]] rio_dir* OpenDir(iterator* entry) override = 0;
  [[nodiscard]] rio_dir* OpenDir(const file_identifier* entry) override = 0;
  [[nodiscard]] rio_dir* OpenContainingDir(const char16_t*& path) override = 0;
  [[nodiscard]] rio_dir* Clone() override { return OpenDir(u"."); }

  void IOCTL(IoctlRequest& request) override { i_dir::IOCTL(request); }
};
