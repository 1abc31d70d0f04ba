#pragma once

#include "core/common/error.h"
#include "core/include/file/dir.h"
#include "core/include/file/ioctl.h"

// Restores the request's stream as the entry `name` of `dir`, whose GetDirectoryPath is `dir_path`.
// Extended attributes are restored for regular files only. A failure comes as the cause of "error
// while recovering" and leaves no partly restored entry, other than a directory.
Common::Error PosixRestoreFile(o_dir& dir, const char16_t* dir_path, const char16_t* name,
                               const BackupRequest& request);
