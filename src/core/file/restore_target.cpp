#include "core/file/restore_target.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <new>
#include <utility>

#include "core/common/random.h"
#include "core/common/safe_assert.h"
#include "core/file/file_errors.h"
#include "core/file/requests.h"

using Common::Error;
using Common::String;
using Common::StringView;
#include "core/common/tokens.h"

namespace {

constexpr Common::SourceFile kSource{"core/file/restore_target"};

constexpr char16_t kSeparator = u'/';
constexpr StringView kSelf = u".";

// Those that a file keeps from the one it replaces. The set-id bits would lend the rights of
// that file's owner to contents that are not that owner's.
constexpr std::uint32_t kPermissionBits = 0777;

// Someone who can write to the directory may take a staging name first; a few of them is no
// accident.
constexpr int kStagingAttempts = 8;

// Resolves "." and ".." by the text alone. Nothing for a name that leaves the directory.
std::optional<String> ResolveInside(StringView name) {
  if (name.starts_with(kSeparator)) return {};
  String resolved;  // With a separator in front of each component.
  while (!name.empty()) {
    const StringView component = Common::TakeToken(name, kSeparator);
    if (component == u"..") {
      if (resolved.empty()) return {};
      resolved.erase(resolved.rfind(kSeparator));
    } else if (!component.empty() && component != kSelf) {
      resolved.append(1, kSeparator).append(component);
    }
  }
  return resolved.empty() ? String(kSelf) : resolved.substr(1);
}

}  // namespace

RestoreTarget::RestoreTarget(o_dir& directory, const char16_t* name, const StagingFiles& staging)
    : directory_(directory),
      readable_directory_(dynamic_cast<i_dir*>(&directory)),
      staging_(staging) {
  if (std::optional<String> resolved = name ? ResolveInside(name) : std::nullopt) {
    name_ = std::move(*resolved);
  } else {
    error_ = MakeFileError(FileErrors::Open, kSource.At("RestoreTarget", __LINE__));
  }
}

RestoreTarget::~RestoreTarget() {
  file_target_.reset();
  made_.reset();
  const bool failed = error_ || staging_name_ || std::uncaught_exceptions() > exceptions_at_start_;
  if (!failed || !kind_ || kind_ == EntryKind::Directory) return;
  try {
    DropFailure();
    // Removing takes away a name, never what a link leads to. A neighbour who swaps the name
    // between the check and the removal must be able to remove names here, so loses only what
    // they could remove themselves; in a sticky directory they cannot swap it at all.
    if (CheckStillInPlace()) directory_.Remove(Place().c_str());
  } catch (const std::bad_alloc&) {
    // Leaving the entry is better than removing what may be another.
  }
}

bool RestoreTarget::Record(Error outcome) {
  if (!error_) error_ = std::move(outcome);
  return !error_;
}

bool RestoreTarget::TakeDirectoryError(Common::ErrorCode tolerated) {
  Error error = directory_.TakeError();
  return Record(error.Code() == tolerated ? Error() : std::move(error));
}

// Null when nothing has that name, or after a failure.
std::unique_ptr<i_dir::iterator> RestoreTarget::FindExisting(const String& name) {
  if (!readable_directory_) return nullptr;
  auto existing = Own(readable_directory_->GetIterator(name.c_str()));
  TakeDirectoryError(FileErrors::NotFound);
  return existing;
}

// Whether the name can hold an entry of `kind` without leading outside the directory.
bool RestoreTarget::CheckPlace(EntryKind kind) {
  // A link in place of a directory that is still missing would lead every later restore astray.
  if (name_ == kSelf && kind != EntryKind::Directory) {
    return Record(MakeFileError(FileErrors::Open, kSource.At("MayCreate", __LINE__)));
  }
  for (std::size_t end = 0; (end = name_.find(kSeparator, end + 1)) != name_.npos && !error_;) {
    const auto parent = FindExisting(name_.substr(0, end));
    if (parent && parent->GetType() == EntryKind::SymbolicLink) {
      return Record(MakeFileError(FileErrors::Open, kSource.At("MayCreate", __LINE__)));
    }
  }
  return !error_;
}

bool RestoreTarget::CheckStillInPlace() {
  if (error_ || !kind_ || !CheckPlace(*kind_) || !inode_) return !error_;
  const auto entry = FindExisting(Place());
  if (entry && entry->GetInode() == inode_) return true;
  return Record(MakeFileError(FileErrors::Open, kSource.At("CheckStillInPlace", __LINE__)));
}

template <class Create>
bool RestoreTarget::MayCreate(EntryKind kind, Create create) {
  if (kind_ && kind_ != kind) {
    return Record(MakeFileError(FileErrors::Corrupted, kSource.At("MayCreate", __LINE__)));
  }
  if (!error_ && !kind_ && CheckPlace(kind) && create()) {
    kind_ = kind;
    if (file_target_) {
      inode_ = staging_.InodeOf(*file_target_);
    } else if ((made_ = staging_.Open(directory_, Place().c_str(), kind))) {
      inode_ = made_->Inode();
    } else {
      TakeDirectoryError();
    }
  }
  return !error_;
}

bool RestoreTarget::MayCreateDirectory() {
  return MayCreate(EntryKind::Directory, [this] {
    directory_.CreateDir(name_.c_str(), nullptr);
    Error error = directory_.TakeError();
    if (error.Code() == FileErrors::AlreadyExists) {
      const auto existing = FindExisting(name_);
      if (existing && existing->GetType() == EntryKind::Directory) return true;
    }
    return Record(std::move(error));
  });
}

bool RestoreTarget::MayCreateFile() {
  return MayCreate(EntryKind::Regular, [this] { return CreateFile(); });
}

bool RestoreTarget::CreateFile() {
  // A file replaces only a file: a link, a device or a directory of that name stays.
  const auto existing = FindExisting(name_);
  if (existing && existing->GetType() != EntryKind::Regular) {
    return Record(MakeFileError(FileErrors::AlreadyExists, kSource.At("MayCreate", __LINE__)));
  }
  if (existing && existing->GetUnixMode() != i_dir::iterator::kUnknown) {
    replaced_mode_ = staging_.GrantedPermissions(directory_, name_.c_str(),
                                                 existing->GetUnixMode() & kPermissionBits);
    if (!TakeDirectoryError()) return false;
  }
  for (int attempt = 0; attempt < kStagingAttempts && !error_; ++attempt) {
    String staging_name = StagingName();
    file_target_ = Own(staging_.Create(directory_, staging_name.c_str()));
    Error error = directory_.TakeError();
    if (error.Code() == FileErrors::AlreadyExists && !file_target_) continue;

    const bool created = Record(std::move(error));
    if (created != (file_target_ != nullptr)) {
      Common::SafeAssert("(FileTarget != 0) == result", kSource, __LINE__);
    }
    if (created) {
      staging_name_ = std::move(staging_name);
    } else {
      // Create can fail with the new file already there, such as when it cannot lock it.
      directory_.Remove(staging_name.c_str());
    }
    return created;
  }
  return Record(MakeFileError(FileErrors::AlreadyExists, kSource.At("MayCreate", __LINE__)));
}

// Beside the entry, so that renaming it is one step, and hidden from whoever lists the directory.
String RestoreTarget::StagingName() const {
  std::uint64_t number = 0;
  Common::ReadRandomBytes(&number, sizeof number, /*blocking=*/false);
  std::array<char, 17> digits{};
  std::snprintf(digits.data(), digits.size(), "%016llx", static_cast<unsigned long long>(number));
  const std::size_t separator = name_.rfind(kSeparator);
  String staging_name = separator == name_.npos ? String() : name_.substr(0, separator + 1);
  staging_name += u".restoring-";
  staging_name.append(digits.begin(), digits.end() - 1);
  return staging_name;
}

bool RestoreTarget::PutInPlace() {
  if (error_ || !staging_name_) return !error_;
  if (!permissions_set_)
    SetUnixPermissions(replaced_mode_ ? *replaced_mode_ : staging_.DefaultMode());
  if (!CheckStillInPlace()) return false;
  // What took the name meanwhile is replaced only if a restore would have replaced it.
  const auto existing = FindExisting(name_);
  if (existing && existing->GetType() != EntryKind::Regular) {
    return Record(MakeFileError(FileErrors::AlreadyExists, kSource.At("PutInPlace", __LINE__)));
  }
  if (error_) return false;
  directory_.Rename(staging_name_->c_str(), name_.c_str());
  if (!TakeDirectoryError()) return false;
  // Whoever may write to the directory can swap the file between the check and the rename. The
  // private name then is gone, and what took it stays.
  if (!IsAtItsName()) {
    return Record(MakeFileError(FileErrors::Open, kSource.At("PutInPlace", __LINE__)));
  }
  staging_name_.reset();
  return true;
}

// False only when the name is seen to lead elsewhere: the file has taken it, and failing to look
// is no reason to report that it has not.
bool RestoreTarget::IsAtItsName() {
  if (!readable_directory_ || !inode_) return true;
  const auto placed = Own(readable_directory_->GetIterator(name_.c_str()));
  const Error error = directory_.TakeError();
  return placed ? placed->GetInode() == inode_ : error.Code() != FileErrors::NotFound;
}

bool RestoreTarget::MayCreateNode(EntryKind kind, std::uint32_t mode, DeviceNumbers device) {
  return MayCreate(kind, [&] {
    directory_.CreateDeviceNode(name_.c_str(), kind, mode, device.major_number,
                                device.minor_number);
    return TakeDirectoryError();
  });
}

bool RestoreTarget::MayCreateLink(const char16_t* link_target) {
  return MayCreate(EntryKind::SymbolicLink, [&] {
    directory_.CreateSymLink(name_.c_str(), link_target);
    return TakeDirectoryError();
  });
}

void RestoreTarget::SetDOSAttributes(std::uint32_t attributes) {
  if (error_) return;
  directory_.SetDOSAttributes(Place().c_str(), attributes);
  TakeDirectoryError(FileErrors::NotSupported);
}

bool RestoreTarget::SetUnixOwner(std::uint32_t owner, std::uint32_t group) {
  if (error_) return false;
  if (file_target_) {
    staging_.SetOwner(directory_, *file_target_, Place().c_str(), owner, group);
  } else if (made_) {
    made_->SetOwner(directory_, Place().c_str(), owner, group);
  }
  const bool changed = !directory_.HasError();
  TakeDirectoryError(FileErrors::NotSupported);
  return changed && owner != i_dir::iterator::kUnknown && group != i_dir::iterator::kUnknown;
}

void RestoreTarget::SetUnixPermissions(std::uint32_t mode) {
  if (error_) return;
  permissions_set_ = true;
  if (file_target_) {
    staging_.SetPermissions(directory_, *file_target_, Place().c_str(), mode);
  } else if (made_) {
    made_->SetPermissions(directory_, Place().c_str(), mode);
  }
  TakeDirectoryError(FileErrors::NotSupported);
}

void RestoreTarget::SetTimes(std::uint64_t modification, std::uint64_t second,
                             std::uint64_t access) {
  if (error_) return;
  if (modification == 0) modification = second;
  if (access == 0) access = modification;
  const FileTimes times{static_cast<std::int64_t>(modification), static_cast<std::int64_t>(second),
                        static_cast<std::int64_t>(access)};

  if (file_target_) {
    SetFileTimesRequest request{{}, times};
    Record(SendRequest(*file_target_, request));
  } else if (made_) {
    made_->SetTimes(directory_, Place().c_str(), times);
    TakeDirectoryError(FileErrors::NotSupported);
  }
}

void RestoreTarget::SetNameFlags(std::uint32_t flags) {
  if (error_) return;
  if (file_target_) {
    SendSMUF(*file_target_, flags);
  } else {
    SendSMFN(directory_, Place().c_str(), flags);
  }
}

BackupCallback::Decision RestoreTarget::Ask4SecurityWriting(const BackupRequest& request) const {
  if (!request.callback) return BackupCallback::Decision::Ignore;
  const char16_t* path = readable_directory_ ? readable_directory_->GetDirectoryPath() : nullptr;
  return request.callback->AskDecision(
      MakeFileError(FileErrors::SecurityWrite, kSource.At("Ask4SecurityWriting", __LINE__), error_),
      (path ? path : u"") + name_);
}
