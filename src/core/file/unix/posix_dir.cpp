#include "core/file/unix/posix_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/common/messages.h"
#include "core/common/module_path.h"
#include "core/common/safe_assert.h"
#include "core/common/safe_close.h"
#include "core/file/file_errors.h"
#include "core/file/unix/descriptor_changes.h"
#include "core/file/unix/file_name_codec.h"
#include "core/file/unix/native.h"
#include "core/file/unix/posix_iterator.h"
#include "core/file/unix/the_identifier.h"
#include "ext/include/linux_ex/linux_ex.h"

namespace {

constexpr Common::SourceFile kSource{"core/file/unix/posix_dir"};

constexpr mode_t kDefaultFileMode = 0644;
constexpr mode_t kDefaultDirMode = 0755;
constexpr mode_t kPrivateFileMode = S_IRUSR | S_IWUSR;

// umask(2) cannot read the mask without changing it for every thread, so it is read from /proc.
std::optional<mode_t> ReadUmask() {
  const int descriptor = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (descriptor == -1) return std::nullopt;
  // The line follows the name, which is short even with its escapes.
  std::array<char, 256> text{};
  std::size_t size = 0;
  while (size < text.size()) {
    const ssize_t count = read(descriptor, text.data() + size, text.size() - size);
    if (count > 0) {
      size += static_cast<std::size_t>(count);
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  SafeClose(descriptor);

  constexpr std::string_view kField = "\nUmask:\t";
  const std::string_view status(text.data(), size);
  const std::size_t field = status.find(kField);
  if (field == status.npos) return std::nullopt;
  const char* const digits = status.data() + field + kField.size();
  mode_t mask = 0;
  const auto [end, error] = std::from_chars(digits, status.data() + status.size(), mask, 8);
  if (error != std::errc() || end == digits || mask > 0777) return std::nullopt;
  return mask;
}

// A write past the file-size limit must fail, not end the process.
void IgnoreFileSizeSignalOnce() {
  [[maybe_unused]] static const auto previous = std::signal(SIGXFSZ, SIG_IGN);
}

// Nothing for a name that is missing or cannot be converted.
std::optional<std::string> ToNativeName(const char16_t* name) {
  if (!name) return std::nullopt;
  std::string native = FileNameCodec::ToNative(name);
  if (native.empty() && *name) return std::nullopt;
  return native;
}

Common::Error LinkError(Common::MessageRef unsupported, const std::string& link,
                        const std::string& target, Common::LineTag location) {
  if (errno != EOPNOTSUPP) {
    return MapErrnoToFileError(FileErrors::Create, location, link.c_str(), target.c_str());
  }
  return MakeTwoPathError(FileErrors::NotSupported, unsupported, link.c_str(), target.c_str(),
                          location);
}

}  // namespace

std::unique_ptr<posix_dir> OpenCurrentDir() {
  static const auto current = [] {
    std::array<char, PATH_MAX> path;
    if (!getcwd(path.data(), path.size())) path = {'/'};
    return path;
  }();
  return std::make_unique<posix_dir>(current.data());
}

posix_dir::~posix_dir() {
  if (notification_) posix_dir::EnableNotification(nullptr);
}

// Paths

std::string posix_dir::GetPath(const char* native_name) {
  if (!native_name) {
    SetError(MakeFileError(FileErrors::Open, kSource.At("GetPath", __LINE__)));
    return {};
  }
  ClearError();
  return CatchNoMemory(*this, kSource.At("GetPath", __LINE__), [&] {
    std::string path = path_;
    Common::NormalizePath(path, native_name);
    return path;
  });
}

std::string posix_dir::GetPath(const char16_t* name) {
  return CatchNoMemory(*this, kSource.At("GetPath", __LINE__), [&] {
    const auto native = ToNativeName(name);
    return GetPath(native ? native->c_str() : nullptr);
  });
}

std::string posix_dir::GetPath(i_dir::iterator* entry) {
  auto* const own = dynamic_cast<stat_iterator*>(entry);
  return GetPath(own && !own->HasError() ? own->GetNativeName() : nullptr);
}

std::string posix_dir::GetPath(const file_identifier* entry) {
  return GetPath(the_identifier::NativeNameOf(entry));
}

// Fails with `code` when GetPath gave nothing, unless that was for lack of memory.
bool posix_dir::RequirePath(const std::string& path, Common::ErrorCode code,
                            Common::LineTag location) {
  if (!path.empty()) return true;
  if (!HasError() || LastError().Code() == FileErrors::Open) {
    SetError(MakeFileError(code, location));
  }
  return false;
}

// Files

posix_file* posix_dir::Open(const char* path, int flags, bool shared, mode_t mode) {
  const auto fail = [&](std::uint32_t line) {
    return MapErrnoToFileError(FileErrors::Open, kSource.At("Open", line), path);
  };
  const bool writes = (flags & O_ACCMODE) != O_RDONLY;
  const bool truncate_when_locked = !shared && (flags & O_TRUNC) != 0;
  if (writes) IgnoreFileSizeSignalOnce();

  // Close-on-exec from the start: a program that another thread starts meanwhile would keep the
  // descriptor, and the lock on it.
  const int open_flags = (truncate_when_locked ? flags & ~O_TRUNC : flags) | O_CLOEXEC;
  const int descriptor = LinuxExOpen(path, open_flags, mode);
  if (descriptor == -1) {
    SetError(fail(__LINE__));
    return nullptr;
  }

  auto file = Own(CatchNoMemory(*this, kSource.At("Open", __LINE__),
                                [&] { return new posix_file(descriptor, shared); }));
  if (!file) {
    LinuxExClose(descriptor);
    return nullptr;
  }
  if (!shared) {
    if (const auto error =
            DoLockFileHandle(/*lock=*/true, descriptor, writes, /*wait=*/false, 0, 0)) {
      SetError(MakeFileError(FileErrors::AccessDenied, kSource.At("Open", __LINE__), error));
      return nullptr;
    }
  }
  if (truncate_when_locked) {
    file->Truncate(0);
    if (file->HasError()) {
      SetError(fail(__LINE__).SetSubError(file->LastError()));
      return nullptr;
    }
  }
  ClearError();
  return file.release();
}

template <class Name>
posix_file* posix_dir::OpenEntry(Name name, int flags, bool shared, mode_t mode) {
  const std::string path = GetPath(name);
  return HasError() ? nullptr : Open(path.c_str(), flags, shared, mode);
}

i_file* posix_dir::OpenForRead(const char16_t* name, bool shared) {
  return OpenEntry(name, O_RDONLY, shared);
}

i_file* posix_dir::OpenForRead(i_dir::iterator* entry, bool shared) {
  return OpenEntry(entry, O_RDONLY, shared);
}

i_file* posix_dir::OpenForRead(const file_identifier* entry, bool shared) {
  return OpenEntry(entry, O_RDONLY, shared);
}

ro_file* posix_dir::OpenForWrite(const char16_t* name, bool shared) {
  return OpenEntry(name, O_WRONLY, shared);
}

ro_file* posix_dir::OpenForWrite(i_dir::iterator* entry, bool shared) {
  return OpenEntry(entry, O_WRONLY, shared);
}

ro_file* posix_dir::OpenForWrite(const file_identifier* entry, bool shared) {
  return OpenEntry(entry, O_WRONLY, shared);
}

rio_file* posix_dir::OpenForReadWrite(const char16_t* name, bool shared) {
  return OpenEntry(name, O_RDWR, shared);
}

rio_file* posix_dir::OpenForReadWrite(i_dir::iterator* entry, bool shared) {
  return OpenEntry(entry, O_RDWR, shared);
}

rio_file* posix_dir::OpenForReadWrite(const file_identifier* entry, bool shared) {
  return OpenEntry(entry, O_RDWR, shared);
}

rio_file* posix_dir::Create(const char16_t* name, bool shared, const AccessRights* rights) {
  posix_file* const file =
      OpenEntry(name, O_RDWR | O_CREAT | O_TRUNC, shared, rights ? rights->mode : kDefaultFileMode);
  if (LastError().Code() == FileErrors::Open) {
    SetError(MakeFileError(FileErrors::Create, kSource.At("Create", __LINE__), LastError()));
  }
  return file;
}

rio_file* posix_dir::CreatePrivate(const char16_t* name) {
  posix_file* const file =
      OpenEntry(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, kLockWholeFile, kPrivateFileMode);
  if (LastError().Code() == FileErrors::Open) {
    SetError(MakeFileError(FileErrors::Create, kSource.At("CreatePrivate", __LINE__), LastError()));
  }
  return file;
}

mode_t posix_dir::DefaultFileMode() {
  const std::optional<mode_t> mask = ReadUmask();
  return mask ? kDefaultFileMode & ~*mask : kPrivateFileMode;
}

// Directories

template <class Name>
posix_dir* posix_dir::OpenEntryAsDir(Name name) {
  std::string path = GetPath(name);
  if (HasError()) return nullptr;
  return CatchNoMemory(*this, kSource.At("OpenDir", __LINE__),
                       [&] { return new posix_dir(std::move(path)); });
}

posix_dir* posix_dir::OpenDir(const char16_t* name) { return OpenEntryAsDir(name); }
posix_dir* posix_dir::OpenDir(i_dir::iterator* entry) { return OpenEntryAsDir(entry); }
posix_dir* posix_dir::OpenDir(const file_identifier* entry) { return OpenEntryAsDir(entry); }

posix_dir* posix_dir::OpenContainingDir(const char16_t*& path) {
  const std::size_t slash = Common::StringView(path).rfind(u'/');
  if (slash == Common::StringView::npos) return OpenDir(u".");

  posix_dir* const dir = CatchNoMemory(*this, kSource.At("OpenContainingDir", __LINE__), [&] {
    return OpenDir(Common::String(path, slash + 1).c_str());
  });
  if (dir) path += slash + 1;
  return dir;
}

posix_dir* posix_dir::OpenSpecialDir(SpecialDir id) {
  const auto open = [&](const char* path) {
    return CatchNoMemory(*this, kSource.At("OpenSpecialDir", __LINE__),
                         [&] { return new posix_dir(path); });
  };
  switch (id) {
    case SpecialDir::CommonData:
      return open("/var/lib");
    case SpecialDir::Temporary:
      return open("/tmp");
    case SpecialDir::Logs:
      return open("/var/log");
    case SpecialDir::UserData:
    case SpecialDir::UserLocalData:
      if (const char* home = std::getenv("HOME"); home && *home == '/') return open(home);
      SetError(MakeFileError(FileErrors::Open, kSource.At("OpenSpecialDir", __LINE__)));
      return nullptr;
  }
  SetError(MakeFileError(FileErrors::NotSupported, kSource.At("OpenSpecialDir", __LINE__)));
  return nullptr;
}

// Iterators

i_dir::iterator* posix_dir::GetIterator() {
  const Common::LineTag location = kSource.At("GetIterator", __LINE__);
  iterator::Stream stream(opendir(path_.c_str()));
  if (!stream) {
    SetError(MapErrnoToFileError(FileErrors::Open, location, path_.c_str()));
    return nullptr;
  }
  ClearError();
  return CatchNoMemory(*this, location, [&] { return new iterator(path_, std::move(stream)); });
}

i_dir::iterator* posix_dir::GetIterator(const char16_t* name) {
  const Common::LineTag location = kSource.At("GetIterator", __LINE__);
  std::string path = GetPath(name);
  if (!RequirePath(path, FileErrors::Open, location)) return nullptr;
  return CatchNoMemory(*this, location, [&] { return IterateOver(std::move(path)); });
}

i_dir::iterator* posix_dir::GetIterator(const file_identifier* entry) {
  const Common::LineTag location = kSource.At("GetIterator", __LINE__);
  const char* const name = the_identifier::NativeNameOf(entry);
  if (!name) {
    SetError(MakeFileError(FileErrors::Open, location));
    return nullptr;
  }
  return CatchNoMemory(*this, location,
                       [&] { return IterateOver(WithTrailingSlash(path_) + name); });
}

i_dir::iterator* posix_dir::GetSelfIterator() {
  return CatchNoMemory(*this, kSource.At("GetSelfIterator", __LINE__),
                       [&] { return IterateOver(path_); });
}

i_dir::iterator* posix_dir::IterateOver(std::string path) {
  auto entry = std::make_unique<self_iterator>(std::move(path));
  SetError(entry->TakeError());
  return HasError() ? nullptr : entry.release();
}

// Changes to entries

// Makes one system call on the entry's path, which fails with `code`.
template <class Call>
void posix_dir::ChangeEntry(const char16_t* name, Common::ErrorCode code, Common::LineTag location,
                            Call call) {
  const std::string path = GetPath(name);
  if (RequirePath(path, code, location) && call(path.c_str()) != 0) {
    SetError(MapErrnoToFileError(code, location, path.c_str()));
  }
}

void posix_dir::Remove(const char16_t* name) {
  ChangeEntry(name, FileErrors::Delete, kSource.At("Remove", __LINE__), unlink);
}

void posix_dir::RemoveDir(const char16_t* name) {
  ChangeEntry(name, FileErrors::Delete, kSource.At("RemoveDir", __LINE__), rmdir);
}

void posix_dir::CreateDir(const char16_t* name, const AccessRights* rights) {
  ChangeEntry(name, FileErrors::Create, kSource.At("CreateDir", __LINE__), [&](const char* path) {
    return mkdir(path, rights ? rights->mode : kDefaultDirMode);
  });
}

void posix_dir::CreateDeviceNode(const char16_t* name, EntryKind kind, std::uint32_t mode,
                                 std::uint32_t device_major, std::uint32_t device_minor) {
  const Common::LineTag location = kSource.At("CreateDeviceNode", __LINE__);
  if (kind > EntryKind::Socket) return SetError(MakeFileError(FileErrors::Create, location));
  ChangeEntry(name, FileErrors::Create, location, [&](const char* path) {
    return mknod(path, (mode & ~S_IFMT) | TypeOfKind(kind), makedev(device_major, device_minor));
  });
}

void posix_dir::Rename(const char16_t* from, const char16_t* to) {
  const Common::LineTag location = kSource.At("Rename", __LINE__);
  const std::string from_path = GetPath(from);
  if (!RequirePath(from_path, FileErrors::Rename, location)) return;
  const std::string to_path = GetPath(to);
  if (!RequirePath(to_path, FileErrors::Rename, location)) return;

  if (std::rename(from_path.c_str(), to_path.c_str()) != 0) {
    SetError(MapErrnoToFileError(FileErrors::Rename, location, from_path.c_str(), to_path.c_str()));
  }
}

void posix_dir::CreateHardLink(const char16_t* link, const char16_t* existing) {
  const Common::LineTag location = kSource.At("CreateHardLink", __LINE__);
  const std::string link_path = GetPath(link);
  if (!RequirePath(link_path, FileErrors::Create, location)) return;
  const std::string existing_path = GetPath(existing);
  if (!RequirePath(existing_path, FileErrors::Create, location)) return;

  if (::link(existing_path.c_str(), link_path.c_str()) != 0) {
    SetError(LinkError(Messages::HardLinksNotSupported, link_path, existing_path, location));
  }
}

void posix_dir::CreateSymLink(const char16_t* link, const char16_t* target) {
  const Common::LineTag location = kSource.At("CreateSymLink", __LINE__);
  const std::string path = GetPath(link);
  if (!RequirePath(path, FileErrors::Create, location)) return;
  const auto native_target = CatchNoMemory(*this, location, [&] { return ToNativeName(target); });

  if (!native_target) {
    if (!HasError()) SetError(MakeFileError(FileErrors::Create, location));
  } else if (symlink(native_target->c_str(), path.c_str()) != 0) {
    SetError(LinkError(Messages::SymbolicLinksNotSupported, path, *native_target, location));
  }
}

void posix_dir::SetUnixOwner(const char16_t* name, std::uint32_t uid, std::uint32_t gid) {
  const Common::LineTag location = kSource.At("SetUnixOwner", __LINE__);
  const std::string path = GetPath(name);
  if (RequirePath(path, FileErrors::Open, location) && lchown(path.c_str(), uid, gid) != 0) {
    SetError(MapErrnoToFileError(FileErrors::AccessDenied, location, path.c_str()));
  }
}

void posix_dir::SetUnixPermissions(const char16_t* name, std::uint32_t mode) {
  const Common::LineTag location = kSource.At("SetUnixPermissions", __LINE__);
  const std::string path = GetPath(name);
  if (!RequirePath(path, FileErrors::Open, location) || !RequireNoLink(path, location)) return;
  if (chmod(path.c_str(), mode) != 0) {
    SetError(MapErrnoToFileError(FileErrors::AccessDenied, location, path.c_str()));
  }
}

// Sets the last error after a change made through the descriptor of the file `name`: none when
// `result` is 0, else that of errno.
void posix_dir::TakeFileChangeResult(int result, const char16_t* name, Common::LineTag location) {
  if (result == 0) return ClearError();
  const int number = errno;
  const std::string path = GetPath(name);
  errno = number;
  SetError(MapErrnoToFileError(FileErrors::AccessDenied, location,
                               path.empty() ? nullptr : path.c_str()));
}

void posix_dir::SetFileOwner(int descriptor, const char16_t* name, std::uint32_t uid,
                             std::uint32_t gid) {
  TakeFileChangeResult(fchownat(descriptor, "", uid, gid, AT_EMPTY_PATH), name,
                       kSource.At("SetUnixOwner", __LINE__));
}

void posix_dir::SetFilePermissions(int descriptor, const char16_t* name, std::uint32_t mode) {
  TakeFileChangeResult(ChangeModeOf(descriptor, mode), name,
                       kSource.At("SetUnixPermissions", __LINE__));
}

void posix_dir::SetAccessRights(const char16_t* name, const AccessRights* rights) {
  if (rights) return SetUnixPermissions(name, rights->mode);
  Common::SafeAssert("Access", kSource, __LINE__);
  SetError(MakeFileError(FileErrors::AccessDenied, kSource.At("SetAccessRights", __LINE__)));
}

// For the calls that would change a link's target in its place.
bool posix_dir::RequireNoLink(const std::string& path, Common::LineTag location) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) {
    SetError(MapErrnoToFileError(FileErrors::Read, location, path.c_str()));
  } else if (S_ISLNK(status.st_mode)) {
    SetError(MakeFileError(FileErrors::NotSupported, location));
  }
  return !HasError();
}

// Queries

const char16_t* posix_dir::GetDirectoryPath() {
  if (display_path_.empty()) display_path_ = FileNameCodec::ToUtf16(WithTrailingSlash(path_));
  return display_path_.c_str();
}

i_dir::Location posix_dir::CompareLocation(const i_dir* other) const {
  const auto* const dir = dynamic_cast<const posix_dir*>(other);
  if (!dir || !dir->path_.starts_with(path_)) return Location::Elsewhere;
  if (dir->path_.size() == path_.size()) return Location::Same;
  const bool whole_components =
      path_.empty() || path_.back() == '/' || dir->path_[path_.size()] == '/';
  return whole_components ? Location::Inside : Location::Elsewhere;
}

int posix_dir::CompareIdentifiers(const file_identifier* a, const file_identifier* b) const {
  const char* const first = the_identifier::NativeNameOf(a);
  const char* const second = the_identifier::NativeNameOf(b);
  if (!first) return second ? -1 : 0;
  return second ? std::strcmp(first, second) : 1;
}

void posix_dir::GetDriveSize(std::uint64_t& total, std::uint64_t& free, std::uint64_t& available) {
  const Common::LineTag location = kSource.At("GetDriveSize", __LINE__);
  total = free = available = 0;
  struct statfs status;
  if (statfs(path_.c_str(), &status) != 0) {
    SetError(MapErrnoToFileError(FileErrors::Read, location, path_.c_str()));
  } else if (status.f_bsize == 0) {
    SetError(PathError::Make(FileErrors::Read, Messages::FileReadError, location, path_.c_str()));
  } else {
    total = status.f_bsize * status.f_blocks;
    free = status.f_bsize * status.f_bfree;
    available = status.f_bsize * status.f_bavail;
    ClearError();
  }
}
