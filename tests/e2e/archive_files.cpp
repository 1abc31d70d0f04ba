/*
 * Reads a metadata directory back in three independent ways, so that tests can compare what was
 * written with what different readers see. ReadArchiveFiles scans the index as plain text and
 * loads the files it names, ReadArchive goes through the library's archive classes, and
 * ReadIndexWithLibxml2 parses the index with a foreign parser. All three throw on an archive they
 * cannot make sense of.
 */
#include "e2e/archive_files.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "core/file/unix/posix_dir.h"
#include "enterprise/managers/app_backup/guest/dir_archive.h"
#include "support/files.h"

namespace Testing {
namespace {

// Empty when the line has no such attribute.
std::string AttributeIn(const std::string& line, const std::string& name) {
  // The leading space keeps "id" from matching the end of "application_id". The value comes back
  // as written, with entities such as &amp; left in place.
  const std::size_t found = line.find(' ' + name + "=\"");
  if (found == line.npos) return {};
  // Skips the space, the name, the equals sign and the opening quote: for "id" that is 2 + 3 = 5
  // characters.
  const std::size_t start = found + name.size() + 3;
  return line.substr(start, line.find('"', start) - start);
}

std::string TakeAttribute(xmlNode* node, const char* name) {
  // xmlGetProp returns an allocated copy with its entities decoded, which the caller has to free
  // with xmlFree.
  xmlChar* value = xmlGetProp(node, BAD_CAST name);
  if (!value) throw std::runtime_error(std::string("an entry without ") + name);
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

std::string ReadWhole(i_file& file) {
  std::string contents;
  char block[4096];
  // A block that is not full ends the loop. 5000 bytes take reads of 4096 and 904, while exactly
  // 4096 take a second read that yields nothing.
  for (std::uint64_t count = sizeof block; count == sizeof block && !file.HasError();) {
    file.Read(block, sizeof block, count);
    contents.append(block, count);
  }
  if (file.HasError()) throw std::runtime_error("a stream that cannot be read");
  return contents;
}

}  // namespace

StreamContents ReadArchive(const std::filesystem::path& dir) {
  const auto archive = AppAware::CreateDirectoryArchive(std::make_unique<posix_dir>(dir));
  StreamContents contents;
  for (const std::string& application : archive->GetApplications()) {
    const auto view = archive->GetReadOnlyArchive(application);
    for (const std::string& id : view->GetStreamNames()) {
      const auto stream = view->GetStream(id);
      if (!stream) throw std::runtime_error("an indexed stream without a file");
      contents[{application, id}] = ReadWhole(*stream);
    }
  }
  return contents;
}

std::vector<std::pair<std::string, std::string>> ReadIndexWithLibxml2(
    const std::filesystem::path& dir) {
  const std::string index = ReadFile(dir / "meta_info.xml");
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
      xmlReadMemory(index.data(), static_cast<int>(index.size()), nullptr, nullptr,
                    XML_PARSE_NONET),
      xmlFreeDoc);
  if (!document) throw std::runtime_error("libxml2 refuses the index in " + dir.string());

  std::vector<std::pair<std::string, std::string>> entries;
  // The element functions step over the whitespace between the tags, which libxml2 keeps as text
  // nodes.
  for (xmlNode* application = xmlFirstElementChild(xmlDocGetRootElement(document.get()));
       application; application = xmlNextElementSibling(application)) {
    const std::string name = TakeAttribute(application, "application_id");
    for (xmlNode* stream = xmlFirstElementChild(application); stream;
         stream = xmlNextElementSibling(stream)) {
      entries.emplace_back(name, TakeAttribute(stream, "id"));
    }
  }
  return entries;
}

ArchiveFiles ReadArchiveFiles(const std::filesystem::path& dir) {
  ArchiveFiles archive;
  std::istringstream lines(ReadFile(dir / "meta_info.xml"));
  std::string application;
  for (std::string line; std::getline(lines, line);) {
    if (const auto name = AttributeIn(line, "application_id"); !name.empty()) application = name;
    if (const auto file = AttributeIn(line, "name"); !file.empty()) {
      archive.streams[application + '/' + AttributeIn(line, "id")] = ReadFile(dir / file);
      // The id stands before the name and may contain the same text, so the last occurrence is the
      // one to replace.
      line.replace(line.rfind(file), file.size(), "GUID");
    }
    // At the end of the input the last line had no newline, so none is added. Carriage returns
    // stay in the line.
    archive.index += lines.eof() ? line : line + '\n';
  }
  // The one extra entry is the index itself: two streams need three directory entries. Two index
  // entries with the same key share one map element, so their files also fail this count.
  if (std::distance(std::filesystem::directory_iterator(dir), {}) !=
      std::ssize(archive.streams) + 1) {
    throw std::runtime_error("files that the index does not name in " + dir.string());
  }
  return archive;
}

}  // namespace Testing
