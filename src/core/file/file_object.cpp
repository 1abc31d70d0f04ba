/*
 * Holds the default answer to a request and the check that turns a failed open into an exception.
 */
#include "core/include/file/file_object.h"

#include "core/file/file_errors.h"

namespace {
constexpr Common::SourceFile kSource{"core/common/file_object"};
}  // namespace

void file_object::IOCTL(IoctlRequest&) {
  if (!HasError()) SetError(MakeFileError(FileErrors::NotSupported, kSource.At("IOCTL", __LINE__)));
}

void EnsureValidFileObject(file_object* result, file_object& source, Common::LineTag location) {
  // Taken out even when the result turns out good, so that the source keeps no stale error.
  const Common::Error source_error = source.TakeError();
  if (!result) {
    if (source_error) source_error.Throw();
    MakeFileError(FileErrors::InvalidObject, location).Throw();
  }
  if (result->HasError()) {
    MakeFileError(FileErrors::InvalidObject, location, result->TakeError()).Throw();
  }
}
