#include "enterprise/managers/qado/guest/metadata_dir.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/common/messages.h"
#include "core/file/dir_tree.h"
#include "core/file/file_errors.h"
#include "core/file/unix/file_name_codec.h"
#include "core/file/unix/posix_dir.h"
#include "enterprise/managers/app_backup/guest/errors.h"

namespace AppAware {
namespace {

namespace fs = std::filesystem;

constexpr Common::SourceFile kSource{"enterprise/managers/qado/guest/metadata_dir"};

// An open that failed, whose cause says why the path was not even tried.
Common::Error MakeRefusal(const std::string& path, Common::MessageRef reason) {
  const Common::LineTag location = kSource.At("OpenMetadataArchive", __LINE__);
  Common::Error refusal =
      PathError::Make(FileErrors::Open, Messages::FileOpenError, location, path.c_str());
  refusal.SetSubError(Common::Error(Errors::MetadataPathRefused, reason, location));
  return refusal;
}

// A directory itself, after any link: neither links nor mounts can disguise one.
struct Identity {
  dev_t device;
  ino_t inode;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityOf(const fs::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return Identity{status.st_dev, status.st_ino};
}

// Of `dir` and of each directory above it, each looked up once.
void AddSelfAndAbove(std::vector<Identity>& identities, fs::path dir) {
  for (;; dir = dir.parent_path()) {
    if (const auto identity = IdentityOf(dir)) identities.push_back(*identity);
    if (!dir.has_relative_path()) return;
  }
}

std::unique_ptr<posix_dir> OpenErasableDir(const Common::String& path) {
  if (path.empty()) throw MakeRefusal({}, Messages::MetadataPathEmpty);
  const fs::path native_path = FileNameCodec::ToNative(path);
  if (native_path.empty() || path.find(u'\0') != path.npos) {
    throw MakeRefusal(Common::ToUtf8(path), Messages::MetadataPathNotConvertible);
  }

  // The file layer takes the root for a working directory that is gone: "var" would be /var.
  std::error_code no_working_dir;
  const fs::path working_dir = fs::current_path(no_working_dir);
  if (no_working_dir && native_path.is_relative()) {
    throw MakeRefusal(native_path, Messages::MetadataPathNoWorkDir);
  }

  // It also keeps the one that it saw first, from which the process may have moved on.
  const auto base = OpenCurrentDir();
  auto dir = Own(base->OpenDir(path.c_str()));
  EnsureValidFileObject(dir.get(), *base, kSource.At("OpenMetadataArchive", __LINE__));

  std::vector<Identity> spared;
  AddSelfAndAbove(spared, working_dir);
  if (base->NativePath() != working_dir) AddSelfAndAbove(spared, base->NativePath());
  const std::optional<Identity> root = IdentityOf("/");

  // And it resolves ".." in the text, the kernel on disk: after a link they disagree.
  const fs::path readings[] = {dir->NativePath(), base->NativePath() / native_path};
  for (const fs::path& reading : readings) {
    const std::optional<Identity> identity = IdentityOf(reading);
    if (!identity) continue;
    if (identity == root) throw MakeRefusal(native_path, Messages::MetadataPathIsRoot);
    if (std::find(spared.begin(), spared.end(), *identity) != spared.end()) {
      throw MakeRefusal(native_path, Messages::MetadataPathAboveWorkDir);
    }
  }
  return dir;
}

}  // namespace

std::unique_ptr<rio_dir> OpenEmptiedDir(const Common::String& path) {
  auto dir = OpenErasableDir(path);
  RemoveDirectoryTree(*dir, /*keep_root=*/false);
  if (const Common::Error failure = CreateDirectoryPath(*dir)) failure.Throw();
  dir->ClearError();
  return dir;
}

}  // namespace AppAware
