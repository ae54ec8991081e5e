/*
 * Wraps SQLite: Connection opens a database and caches prepared statements by their SQL text, and
 * each query() call hands out a Query that binds, steps and reads columns on one cached statement.
 * Failures become StoreError, except a unique-constraint violation, which step() reports as a
 * result so callers can answer that a value is taken.
 */
#include "sqlite_handles.hpp"

namespace tolvex::accounts {

// Clearing bindings as well means a later use that leaves a parameter unbound gets NULL, not the
// previous caller's value.
Query::~Query() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

void Query::check(int code, const char* what) const {
  if (code != SQLITE_OK) throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

Query& Query::bind(int index, std::int64_t value) {
  check(sqlite3_bind_int64(statement_, index, value), "bind");
  return *this;
}

Query& Query::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string passed in as the view may
  // die right after bind.
  check(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
  return *this;
}

Query& Query::bind(int index, std::span<const std::uint8_t> blob) {
  check(sqlite3_bind_blob64(statement_, index, blob.data(), blob.size(), SQLITE_TRANSIENT), "bind");
  return *this;
}

Step Query::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return Step::row;
  if (code == SQLITE_DONE) return Step::done;
  // Only the extended code tells a UNIQUE violation from other constraint failures; the connection
  // is opened with SQLITE_OPEN_EXRESCODE for this.
  if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE) return Step::unique_violation;
  throw StoreError(std::string("step: ") + sqlite3_errmsg(db_));
}

Step Query::run() {
  const auto result = step();
  if (result == Step::row) throw StoreError("statement unexpectedly returned rows");
  return result;
}

std::int64_t Query::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string Query::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const auto size = sqlite3_column_bytes(statement_, column);
  // A NULL column has no text pointer and reads as an empty string.
  return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

int Query::changes() const {
  return sqlite3_changes(db_);
}

Connection::Connection(const std::string& path) {
  sqlite3* raw = nullptr;
  // NOMUTEX drops SQLite's own locking, so a Connection must stay with one thread at a time.
  const int code = sqlite3_open_v2(
      path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
      nullptr);
  db_.reset(raw);  // closes the handle SQLite hands out even when opening failed
  if (code != SQLITE_OK) {
    throw StoreError("cannot open database " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code)));
  }
  // Writers from other connections wait for each other instead of failing at once.
  sqlite3_busy_timeout(db_.get(), 5000);
  // Foreign keys are off by default in each SQLite connection; without this the delete cascade
  // from users to sessions would not run.
  execute("PRAGMA foreign_keys = ON");
  execute("PRAGMA synchronous = NORMAL");
}

Query Connection::query(std::string_view sql) {
  auto found = statements_.find(sql);
  if (found == statements_.end()) {
    sqlite3_stmt* raw = nullptr;
    const int code = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                        &raw, nullptr);
    // Owning the handle before the check finalizes whatever prepare left behind when it fails.
    StatementHandle statement(raw);
    if (code != SQLITE_OK) throw StoreError(std::string("prepare: ") + sqlite3_errmsg(db_.get()));
    found = statements_.emplace(std::string(sql), std::move(statement)).first;
  }
  // The statement stays owned by the map; map nodes do not move on later inserts, so the pointer
  // stays valid while the Connection lives.
  return Query(db_.get(), found->second.get());
}

void Connection::execute(const char* sql) {
  char* error = nullptr;
  // sqlite3_exec runs every statement in the text, which is how a multi-statement schema is
  // applied in one call.
  const int code = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &error);
  const std::unique_ptr<char, decltype(&sqlite3_free)> message(error, &sqlite3_free);
  if (code != SQLITE_OK) throw StoreError(std::string("exec: ") + (message ? message.get() : sqlite3_errstr(code)));
}

}  // namespace tolvex::accounts
