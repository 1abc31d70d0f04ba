#include "e2e/archive_files.h"

#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/files.h"

namespace Testing {
namespace {

// Empty when the line has no such attribute.
std::string AttributeIn(const std::string& line, const std::string& name) {
  const std::size_t found = line.find(' ' + name + "=\"");
  if (found == line.npos) return {};
  const std::size_t start = found + name.size() + 3;
  return line.substr(start, line.find('"', start) - start);
}

}  // namespace

ArchiveFiles ReadArchiveFiles(const std::filesystem::path& dir) {
  ArchiveFiles archive;
  std::istringstream lines(ReadFile(dir / "meta_info.xml"));
  std::string application;
  for (std::string line; std::getline(lines, line);) {
    if (const auto name = AttributeIn(line, "application_id"); !name.empty()) application = name;
    if (const auto file = AttributeIn(line, "name"); !file.empty()) {
      archive.streams[application + '/' + AttributeIn(line, "id")] = ReadFile(dir / file);
      line.replace(line.rfind(file), file.size(), "GUID");
    }
    archive.index += lines.eof() ? line : line + '\n';
  }
  if (std::distance(std::filesystem::directory_iterator(dir), {}) !=
      std::ssize(archive.streams) + 1) {
    throw std::runtime_error("files that the index does not name in " + dir.string());
  }
  return archive;
}

}  // namespace Testing
