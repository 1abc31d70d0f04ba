#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Testing {

// A metadata directory as the agent would collect it, read without the library's help.
struct ArchiveFiles {
  std::string index;                           // With "GUID" in place of each file name.
  std::map<std::string, std::string> streams;  // Contents by "<application>/<id>".
};

// Throws when the index and the files in `dir` do not match.
ArchiveFiles ReadArchiveFiles(const std::filesystem::path& dir);

// By application and stream id, whatever bytes they hold.
using StreamContents = std::map<std::pair<std::string, std::string>, std::string>;

// Every stream of the archive in `dir`, read through the library's own directory archive.
StreamContents ReadArchive(const std::filesystem::path& dir);

// The application and stream id of each entry of the index, as libxml2 reads them. Throws when it
// does not take the document.
std::vector<std::pair<std::string, std::string>> ReadIndexWithLibxml2(
    const std::filesystem::path& dir);

}  // namespace Testing
