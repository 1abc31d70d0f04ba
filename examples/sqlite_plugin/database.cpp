#include "database.h"

#include <sqlite3.h>

#include "core/file/file_errors.h"

namespace SqlitePlugin {
namespace {

constexpr Common::SourceFile kSource{"examples/sqlite_plugin/database"};
constexpr int kBusyTimeoutMs = 5000;

}  // namespace

Database::Database(const std::filesystem::path& file, Access access)
    : file_(file), connection_(nullptr, sqlite3_close) {
  const int flags = access == Access::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  sqlite3* connection = nullptr;
  const int status = sqlite3_open_v2(file.c_str(), &connection, flags, nullptr);
  connection_.reset(connection);
  Check(status);
  sqlite3_busy_timeout(connection, kBusyTimeoutMs);
}

std::string Database::Query(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  Check(sqlite3_prepare_v2(connection_.get(), sql, -1, &statement, nullptr));
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owner(statement, sqlite3_finalize);

  std::string lines;
  int status = SQLITE_OK;
  while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    lines.append(text ? text : "").push_back('\n');
  }
  Check(status);
  return lines;
}

void Database::Checkpoint() {
  // The first column says whether another connection stood in the way.
  if (Query("PRAGMA wal_checkpoint(TRUNCATE)") != "0\n") Check(SQLITE_BUSY);
}

void Database::Check(int status) const {
  if (status == SQLITE_OK || status == SQLITE_DONE) return;
  throw PathError::Make(Errors::Database, Common::FromUtf8(sqlite3_errstr(status)),
                        kSource.At("Check", __LINE__), file_.c_str());
}

}  // namespace SqlitePlugin
