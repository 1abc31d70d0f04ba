#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/file/unix/posix_dir.h"
#include "support/errors.h"
#include "support/files.h"

namespace Testing {

using Codes = std::vector<Common::ErrorCode>;

inline constexpr Common::ErrorCode kSystemError = 0xFFF1;

// The codes of the object's last error, which is taken.
inline Codes TakeCodes(file_object& object) { return CodesOf(object.TakeError()); }

// A posix_dir over a new, empty directory.
class DirFixture : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return temp_ / name; }

  struct stat Status(const std::string& name) const {
    struct stat status = {};
    EXPECT_EQ(lstat(Path(name).c_str(), &status), 0) << name;
    return status;
  }

  const TempDir temp_;
  posix_dir dir_{temp_.Path()};
};

}  // namespace Testing
