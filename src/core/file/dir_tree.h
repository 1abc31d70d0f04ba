#pragma once

#include "core/common/error.h"
#include "core/include/file/dir.h"

// Makes sure that `dir` exists, creating it and its missing parents with `rights`. An entry of any
// kind at its path counts as present.
[[nodiscard]] Common::Error CreateDirectoryPath(rio_dir& dir, const AccessRights* rights = nullptr);

// Removes everything below `root` and, unless it is to be kept, `root` itself. Links inside the
// tree are removed and never followed. Goes on after a failure, and returns the first.
Common::Error RemoveDirectoryTree(rio_dir& root, bool keep_root);
