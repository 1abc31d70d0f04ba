#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/common/error.h"

struct sqlite3;

namespace SqlitePlugin {

// A plug-in has a module number of its own for its errors.
namespace Errors {
inline constexpr Common::ErrorCode Directory = 0x7F010001;
inline constexpr Common::ErrorCode Database = 0x7F010002;
}  // namespace Errors

// A connection to a database that exists. Failures are thrown as Common::Error.
class Database {
 public:
  enum class Access { Read, ReadWrite };

  Database(const std::filesystem::path& file, Access access);

  // The first column of the answer, with a line feed after each row.
  std::string Query(const char* sql);

  // Moves the whole write-ahead log, if there is one, into the database.
  void Checkpoint();

 private:
  void Check(int status) const;

  const std::filesystem::path file_;
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection_;
};

}  // namespace SqlitePlugin
