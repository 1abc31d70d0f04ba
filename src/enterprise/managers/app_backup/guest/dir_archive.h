#pragma once

#include <memory>

#include "core/include/file/dir.h"
#include "enterprise/managers/app_backup/guest/archive.h"

namespace AppAware {

// The archive in `dir`, which must not be null: one file for each stream, named by a random GUID,
// and the index "meta_info.xml". Without a readable index it starts empty.
std::unique_ptr<ArchiveStorage> CreateDirectoryArchive(std::unique_ptr<rio_dir> dir);

// Makes sure that an archive in `dir` starts empty, and throws when it cannot.
void RemoveArchiveIndex(rio_dir& dir);

}  // namespace AppAware
