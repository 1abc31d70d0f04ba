/*
 * Answers questions about directory entries, either for one fixed path or for each entry of an
 * open directory stream in turn. The shared base asks its subclass for a status before it answers,
 * then reads the kept copy and falls back to a default if an error is pending. The walking
 * iterator fetches a new status for such a question, while the single-path one reuses the first.
 * Name, link text and allocated size are kept with the entry and dropped when the walk moves on. A
 * pending error also stops the walk, so a caller must clear it before going on.
 */
#include "core/file/unix/posix_iterator.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <utility>

#include "core/common/module_path.h"
#include "core/file/file_errors.h"
#include "core/file/unix/file_name_codec.h"
#include "core/file/unix/native.h"
#include "core/file/unix/the_identifier.h"

namespace {

constexpr Common::SourceFile kSource{"core/file/unix/posix_iterator"};

// Fractions of a millisecond are cut off: 5 s and 250999999 ns give 5250. A time before 1970 wraps
// round to a huge number, which reads correctly again as a signed one.
std::uint64_t ToMillisec(const timespec& time) {
  return static_cast<std::uint64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

// Whether a listing's type says what the entry is, without asking for its status.
bool IsKnownType(unsigned char type) {
  switch (type) {
    case DT_REG:
    case DT_DIR:
    case DT_LNK:
    case DT_CHR:
    case DT_BLK:
    case DT_FIFO:
    case DT_SOCK:
      return true;
    // DT_UNKNOWN comes here, from file systems that do not put the type in their listings.
    default:
      return false;
  }
}

}  // namespace

void posix_dir::stat_iterator::DoStat(const std::string& path) {
  // emplace makes the optional full before lstat has succeeded, so a failure has to empty it
  // again, or HasStatus() would vouch for a blank status.
  if (lstat(path.c_str(), &entry_.status.emplace()) != 0) {
    entry_.status.reset();
    SetError(MapErrnoToFileError(FileErrors::Read, kSource.At("DoStat", __LINE__), path.c_str()));
    return;
  }
  ClearError();
  // ReadLink replaces link_path with the path the link leads to, so each new status puts the
  // link's own path back and has the link read again.
  if (S_ISLNK(entry_.status->st_mode)) {
    entry_.link_path = path;
    entry_.link_state = LinkState::Unread;
  }
}

// True means that entry_.status is filled, which the getters below rely on when they dereference
// it.
bool posix_dir::stat_iterator::Stat() {
  StatFile();
  return !HasError();
}

// The iterator keeps no pointer to the new identifier. Without an entry the result is null and no
// error is set.
file_identifier* posix_dir::stat_iterator::GetIdentifier() {
  if (!GetNativeName()) return nullptr;
  return CatchNoMemory(*this, kSource.At("GetIdentifier", __LINE__),
                       [&] { return new the_identifier(GetName(), GetNativeName()); });
}

// Converted once for each entry. The text belongs to the entry, so it must not be used after
// Next(); without an entry it is empty, not null.
const char16_t* posix_dir::stat_iterator::GetName() {
  const char* const native = GetNativeName();
  if (native && entry_.name.empty()) entry_.name = FileNameCodec::ToUtf16(native);
  return entry_.name.c_str();
}

// Judged by the name alone, with no status read. A missing entry or a pending error counts as
// hidden.
bool posix_dir::stat_iterator::IsHidden() {
  const char* const native = GetNativeName();
  return HasError() || !native || *native == '.';
}

EntryKind posix_dir::stat_iterator::GetType() {
  return Stat() ? KindOfMode(entry_.status->st_mode) : EntryKind::Regular;
}

std::uint64_t posix_dir::stat_iterator::GetSize() { return Stat() ? entry_.status->st_size : 0; }

std::uint64_t posix_dir::stat_iterator::GetModificationTime() {
  return Stat() ? ToMillisec(entry_.status->st_mtim) : 0;
}

std::uint64_t posix_dir::stat_iterator::GetChangeTime() {
  return Stat() ? ToMillisec(entry_.status->st_ctim) : 0;
}

std::uint64_t posix_dir::stat_iterator::GetAccessTime() {
  return Stat() ? ToMillisec(entry_.status->st_atim) : 0;
}

std::uint32_t posix_dir::stat_iterator::GetUnixMode() {
  return Stat() ? entry_.status->st_mode : kUnknown;
}

std::uint32_t posix_dir::stat_iterator::GetUnixOwner() {
  return Stat() ? entry_.status->st_uid : kUnknown;
}

std::uint32_t posix_dir::stat_iterator::GetUnixGroup() {
  return Stat() ? entry_.status->st_gid : kUnknown;
}

std::uint32_t posix_dir::stat_iterator::GetLinkCount() {
  return Stat() ? entry_.status->st_nlink : 1;
}

std::uint32_t posix_dir::stat_iterator::GetDeviceMajor() {
  // st_rdev is the device that a node stands for, not the one that its file system is on.
  return Stat() ? major(entry_.status->st_rdev) : 0;
}

std::uint32_t posix_dir::stat_iterator::GetDeviceMinor() {
  return Stat() ? minor(entry_.status->st_rdev) : 0;
}

std::uint64_t posix_dir::stat_iterator::GetInode() { return Stat() ? entry_.status->st_ino : 0; }

void posix_dir::stat_iterator::AcquireAllocatedSize() {
  if (entry_.allocated_size || !Stat()) return;
  // st_blocks counts units of 512 bytes whatever the file system's block size: 8 of them are 4096
  // bytes. A sparse file may therefore show less than GetSize().
  entry_.allocated_size = entry_.status->st_blocks * S_BLKSIZE;
}

std::uint64_t posix_dir::stat_iterator::GetAllocatedSize() {
  AcquireAllocatedSize();
  return HasError() ? 0 : *entry_.allocated_size;
}

const char16_t* posix_dir::stat_iterator::GetLinkTarget() {
  if (!Stat() || !S_ISLNK(entry_.status->st_mode)) return nullptr;
  if (entry_.link_state == LinkState::Unread) {
    // A link that cannot be read gives null without setting an error.
    entry_.link_state = ReadLink() ? LinkState::Read : LinkState::Unreadable;
  }
  return entry_.link_state == LinkState::Read ? entry_.link_target.c_str() : nullptr;
}

bool posix_dir::stat_iterator::ReadLink() {
  char buffer[PATH_MAX];
  // readlink writes no final zero, so the length it returns marks the end of the text.
  const ssize_t size = readlink(entry_.link_path.c_str(), buffer, sizeof(buffer) - 1);
  if (size <= 0) return false;
  const std::string_view native(buffer, size);

  // A text that was handed out stays valid when the same target is read again.
  Common::String target = FileNameCodec::ToUtf16(native);
  if (target != entry_.link_target) entry_.link_target = std::move(target);

  // The base for a relative target is the directory of the link: "/a/b/link" gives "/a/b". The max
  // keeps the root's slash, so "/link" gives "/" and not an empty path.
  const std::size_t slash = entry_.link_path.rfind('/');
  std::string path =
      entry_.link_path.substr(0, slash == std::string::npos ? 0 : std::max<std::size_t>(slash, 1));
  Common::NormalizePath(path, native);
  entry_.link_path = std::move(path);
  return true;
}

posix_dir::self_iterator::self_iterator(std::string path) : path_(std::move(path)) {
  DoStat(path_);
}

void posix_dir::self_iterator::Next() {
  if (!HasError()) SetError(MakeFileError(FileErrors::NotSupported, kSource.At("Next", __LINE__)));
}

const char* posix_dir::self_iterator::GetNativeName() {
  const std::size_t slash = path_.rfind('/');
  const char* const name = path_.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  // Nothing follows the slash of the root, so its name is the slash itself.
  return *name ? name : "/";
}

void posix_dir::self_iterator::StatFile() {
  // There is no second lstat. If the first one failed and the caller has cleared that error,
  // asking again gives NotSupported.
  if (HasError() || HasStatus()) return;
  SetError(MakeFileError(FileErrors::NotSupported, kSource.At("StatFile", __LINE__)));
}

posix_dir::iterator::iterator(const std::string& path, Stream stream)
    : prefix_(WithTrailingSlash(path)), stream_(std::move(stream)), directory_(path) {
  // The iterator stands on the first entry once it is built; for an empty directory it already
  // holds the end-of-file error. The stream must not be null.
  Next();
}

void posix_dir::iterator::Next() {
  if (HasError()) return;
  ForgetEntry();
  do {
    // readdir returns null both at the end and on failure, and only errno tells which. It leaves
    // errno alone at the end, so a stale value would look like a failure.
    errno = 0;
    current_ = readdir(stream_.get());
  } while (current_ && IsDotOrDotDot(current_->d_name));

  if (current_) return;
  SetError(
      MapErrnoToFileError(FileErrors::EndOfFile, kSource.At("Next", __LINE__), prefix_.c_str()));
}

EntryKind posix_dir::iterator::GetType() {
  // Once a status has been read, the kind comes from a status too, and not from the older listing.
  if (HasError() || !current_ || HasStatus() || !IsKnownType(current_->d_type)) {
    return stat_iterator::GetType();
  }
  // DTTOIF shifts the type to its place in a mode: DT_DIR, 4, becomes 0x4000, which is S_IFDIR.
  return KindOfMode(DTTOIF(current_->d_type));
}

bool posix_dir::iterator::RequireEntry(Common::LineTag location) {
  // Reached with no entry when the caller has cleared the end-of-file error and asks again;
  // without this, current_ would be dereferenced as null.
  if (!HasError() && !current_) SetError(MakeFileError(FileErrors::Read, location));
  return !HasError();
}

void posix_dir::iterator::StatFile() {
  if (RequireEntry(kSource.At("StatFile", __LINE__))) DoStat(prefix_ + current_->d_name);
}

void posix_dir::iterator::AcquireAllocatedSize() {
  if (RequireEntry(kSource.At("AcquireAllocatedSize", __LINE__))) {
    stat_iterator::AcquireAllocatedSize();
  }
}
