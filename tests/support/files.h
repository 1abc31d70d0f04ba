#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/non_copyable.h"

namespace Testing {

// A new empty directory that is removed with everything in it.
class TempDir : Common::NonCopyable {
 public:
  TempDir();
  ~TempDir();

  // Absolute and free of symbolic links.
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Both throw when they fail. WriteFile creates the missing directories.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view contents);

}  // namespace Testing
