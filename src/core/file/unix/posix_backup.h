#pragma once

#include "core/common/error.h"
#include "core/include/file/dir.h"
#include "core/include/file/ioctl.h"

// Writes the whole backup stream of `entry`, or of `dir` itself for null: the chunks of
// CommonBackupFile, then the extended attributes and the flags. No link is followed.
Common::Error PosixBackupFile(rio_dir& dir, const file_identifier* entry,
                              const BackupRequest& request);
