#include "core/file/file_errors.h"

#include <cerrno>
#include <optional>

#include "core/common/messages.h"

namespace {

// The code of an errno that means more than that the call failed.
std::optional<Common::ErrorCode> OwnCodeOf(int number, Common::ErrorCode given) {
  switch (number) {
    case EPERM:
    case EACCES:
    case ETXTBSY:
      // A lock that someone else holds may be reported as EACCES.
      if (given == FileErrors::Lock) return std::nullopt;
      return FileErrors::AccessDenied;
    case ENOENT:
      return FileErrors::NotFound;
    case ENOMEM:
      return FileErrors::NoMemory;
    case EBUSY:
    case ENODEV:
    case ENOMEDIUM:
      return FileErrors::NotReady;
    case EEXIST:
      return FileErrors::AlreadyExists;
    case ENOSPC:
      return FileErrors::DiskFull;
    case EROFS:
      return FileErrors::ReadOnly;
    case EOPNOTSUPP:
      return FileErrors::NotSupported;
    default:
      return std::nullopt;
  }
}

}  // namespace

Common::MessageRef FileErrorMessage(Common::ErrorCode code) noexcept {
  static constexpr struct {
    Common::ErrorCode code;
    Common::MessageRef message;
  } kMessages[] = {
      {FileErrors::Read, Messages::FileReadError},
      {FileErrors::EndOfFile, Messages::EndOfFile},
      {FileErrors::Write, Messages::FileWriteError},
      {FileErrors::DiskFull, Messages::DiskFull},
      {FileErrors::Seek, Messages::FileSeekError},
      {FileErrors::NoMemory, Messages::NotEnoughMemory},
      {FileErrors::Open, Messages::FileOpenError},
      {FileErrors::Delete, Messages::FileDeleteError},
      {FileErrors::Rename, Messages::FileRenameError},
      {FileErrors::Create, Messages::FileCreateError},
      {FileErrors::NotReady, Messages::DriveNotReady},
      {FileErrors::ReadOnly, Messages::FileReadOnly},
      {FileErrors::Corrupted, Messages::FileCorrupted},
      {FileErrors::NotSupported, Messages::OperationNotSupported},
      {FileErrors::Canceled, Messages::Canceled},
      {FileErrors::NotFound, Messages::FileNotFound},
      {FileErrors::AlreadyExists, Messages::FileAlreadyExists},
      {FileErrors::AccessDenied, Messages::FileAccessDenied},
      {FileErrors::Lock, Messages::FileLockError},
      {FileErrors::Backup, Messages::BackupError},
      {FileErrors::Restore, Messages::RestoreError},
      {FileErrors::SecurityWrite, Messages::SecurityWriteError},
      {FileErrors::InvalidObject, Messages::InvalidFileObject},
  };
  for (const auto& row : kMessages) {
    if (row.code == code) return row.message;
  }
  return Messages::InvalidFileObject;
}

Common::Error MakeFileError(Common::ErrorCode code, Common::LineTag location,
                            const Common::Error& cause) noexcept {
  Common::Error error(code, FileErrorMessage(code), location);
  if (cause) error.SetSubError(cause);
  return error;
}

Common::Error MakeTwoPathError(Common::ErrorCode code, Common::ErrorText text, const char* path1,
                               const char* path2, Common::LineTag location) noexcept {
  return TwoPathError::Make(code, text, location, path1, path2);
}

Common::Error MapErrnoToFileError(Common::ErrorCode code, Common::ErrorText text, const char* path1,
                                  const char* path2, Common::LineTag location) noexcept {
  const int number = errno;
  if (const auto own_code = OwnCodeOf(number, code)) {
    code = *own_code;
    text = FileErrorMessage(code);
  }

  Common::Error error = !path1   ? Common::Error(code, text, location)
                        : !path2 ? PathError::Make(code, text, location, path1)
                                 : MakeTwoPathError(code, text, path1, path2, location);
  error.AddPosixError(number);
  errno = number;
  return error;
}

Common::Error MapErrnoToFileError(Common::ErrorCode code, Common::LineTag location,
                                  const char* path1, const char* path2) noexcept {
  return MapErrnoToFileError(code, FileErrorMessage(code), path1, path2, location);
}
