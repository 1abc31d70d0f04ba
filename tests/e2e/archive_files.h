#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace Testing {

// A metadata directory as the agent would collect it, read without the library's help.
struct ArchiveFiles {
  std::string index;                           // With "GUID" in place of each file name.
  std::map<std::string, std::string> streams;  // Contents by "<application>/<id>".
};

// Throws when the index and the files in `dir` do not match.
ArchiveFiles ReadArchiveFiles(const std::filesystem::path& dir);

}  // namespace Testing
