#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "core/common/non_copyable.h"
#include "core/include/file/file.h"

// The metadata archive: named streams, kept apart by application.
//
// Names and ids are UTF-8. An archive and its views are for one thread at a time, and the archive
// must outlive its views. Failures are thrown as Common::Error.
namespace AppAware {

// One application's streams, as its plug-in writes them.
class Archive {
 public:
  virtual ~Archive() = default;

  // Opens the stream at its start, keeping its contents. A stream that is not there yet is created,
  // unless it `must_exist`. An id that the index cannot carry unchanged is refused (see
  // CheckIndexedName), and so is every id of an application whose name it cannot carry.
  //
  // While the file lives, its lock keeps other processes out of the stream, but not this one:
  // opening the same stream again gives a second file over the same bytes, and closing either file
  // ends the lock for both.
  virtual std::unique_ptr<rio_file> OpenStream(const std::string& id, bool must_exist) = 0;
  virtual void Close() = 0;
  virtual std::uint32_t GetCapabilities() const = 0;
};

// One application's streams, for reading.
class ReadOnlyArchive : Common::NonCopyable {
 public:
  virtual ~ReadOnlyArchive() = default;

  // Null when there is no such stream.
  virtual std::unique_ptr<i_file> GetStream(const std::string& id) = 0;
  virtual std::set<std::string> GetStreamNames() const = 0;
};

class FullReadOnlyArchive : Common::NonCopyable {
 public:
  virtual ~FullReadOnlyArchive() = default;

  // Those that have a stream.
  virtual std::set<std::string> GetApplications() const = 0;

  // The view of an unknown application is empty.
  virtual std::unique_ptr<ReadOnlyArchive> GetReadOnlyArchive(const std::string& application) = 0;
};

// The whole archive, as a stage holds it.
class ArchiveStorage : public virtual FullReadOnlyArchive {
 public:
  virtual std::unique_ptr<Archive> GetArchive(const std::string& application) = 0;

  // Writes the index, without which nobody finds the streams again. Destruction does not.
  virtual void Flush() = 0;
};

}  // namespace AppAware
