// The requests that posix_dir serves.

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/file/file_errors.h"
#include "core/file/unix/file_system_type.h"
#include "core/file/unix/native.h"
#include "core/file/unix/posix_backup.h"
#include "core/file/unix/posix_dir.h"
#include "core/file/unix/posix_restore.h"

namespace {

constexpr Common::SourceFile kSource{"core/file/unix/posix_dir_requests"};

// The status of the directory `path`, which ends with a slash, or of its nearest ancestor that
// exists.
bool StatNearest(std::string path, struct stat& status) {
  // The final slash and at least one character before it are skipped, so each turn drops one
  // component: "/a/b/" becomes "/a/", then "/". Only a missing or non-directory component moves
  // the search up; a refusal such as EACCES ends it. The size test also keeps size() - 3 from
  // wrapping round.
  while (stat(path.c_str(), &status) != 0) {
    if ((errno != ENOENT && errno != ENOTDIR) || path.size() <= 2) return false;
    const std::size_t slash = path.rfind('/', path.size() - 3);
    if (slash == std::string::npos) return false;
    path.resize(slash + 1);
  }
  return true;
}

// Whatever the process's locale.
char16_t ToAsciiUpper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace

// The code alone decides the downcast, so a request must carry the code of its real type. Codes
// not listed here go to the base class.
void posix_dir::IOCTL(IoctlRequest& request) {
  CatchNoMemory(*this, kSource.At("IOCTL", __LINE__), [&] {
    switch (request.code) {
      case SetEntryTimesRequest::kCode:
        return Serve(static_cast<SetEntryTimesRequest&>(request));
      case BackupEntryRequest::kCode:
        return Serve(static_cast<BackupEntryRequest&>(request));
      case RestoreEntryRequest::kCode:
        return Serve(static_cast<RestoreEntryRequest&>(request));
      case GetSystemPathRequest::kCode:
        return Serve(static_cast<GetSystemPathRequest&>(request));
      case GetFileSystemTypeRequest::kCode:
        return Serve(static_cast<GetFileSystemTypeRequest&>(request));
      default:
        return rio_dir::IOCTL(request);
    }
  });
}

void posix_dir::Serve(SetEntryTimesRequest& request) {
  const Common::LineTag location = kSource.At("IOCTL", __LINE__);
  const std::string path = GetPath(request.name);
  // GetPath has cleared any older error, so one that is pending here belongs to this name. utimes
  // follows a symbolic link, hence the check before it.
  if (HasError() || !RequireNoLink(path, location)) return;
  if (utimes(path.c_str(), ToTimevals(request.times).data()) != 0) {
    SetError(MakeFileError(FileErrors::Write, location));
  }
}

void posix_dir::Serve(BackupEntryRequest& request) {
  SetError(PosixBackupFile(*this, request.entry, request.backup));
}

void posix_dir::Serve(RestoreEntryRequest& request) {
  SetError(PosixRestoreFile(*this, GetDirectoryPath(), request.name, request.backup));
}

// A directory that does not exist yet still gets an answer: its own path, with the device numbers
// of the nearest ancestor that does. They come from st_dev, the device that holds the directory.
void posix_dir::Serve(GetSystemPathRequest& request) {
  struct stat status;
  if (!StatNearest(WithTrailingSlash(path_), status)) {
    return SetError(MakeFileError(FileErrors::NotSupported, kSource.At("IOCTL", __LINE__)));
  }
  request.path = GetDirectoryPath();
  request.device_major = major(status.st_dev);
  request.device_minor = minor(status.st_dev);
  ClearError();
}

void posix_dir::Serve(GetFileSystemTypeRequest& request) {
  const std::string path = WithTrailingSlash(path_);
  struct statfs status;
  if (statfs(path.c_str(), &status) != 0) {
    return SetError(
        MapErrnoToFileError(FileErrors::NotSupported, kSource.At("IOCTL", __LINE__), path.c_str()));
  }
  // The cast keeps the low 32 bits, so a signed f_type with its top bit set is not widened into
  // another number. transform returns the end of what it wrote, where the final zero goes;
  // request.name needs room for the longest name and that zero.
  const std::string_view name = FileSystemTypeName(static_cast<std::uint32_t>(status.f_type));
  *std::transform(name.begin(), name.end(), request.name, ToAsciiUpper) = 0;
}
