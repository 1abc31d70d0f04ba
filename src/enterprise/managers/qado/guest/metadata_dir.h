#pragma once

#include <memory>

#include "core/common/text.h"
#include "core/include/file/dir.h"

namespace AppAware {

// Erases the directory at `path` and creates it again, with any missing parents. A relative path
// starts at the working directory. What cannot be removed stays, and is not a failure.
//
// Throws, before it touches anything, for a path that is empty, holds a zero or has no native form,
// for one that leads to the root, the working directory or a directory above that, and for a
// relative one when the working directory is gone.
std::unique_ptr<rio_dir> OpenEmptiedDir(const Common::String& path);

}  // namespace AppAware
