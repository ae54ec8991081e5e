#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tolvex::accounts {

// An SQLite failure nobody can act on except by reporting it (disk full, corrupt file).
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DatabaseCloser {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

enum class Step { row, done, unique_violation };

// One use of a prepared statement that its Connection owns. Values are only ever bound,
// never spliced into SQL. The statement is reset when the query ends so the connection
// can reuse it.
class Query {
 public:
  Query(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query();

  Query& bind(int index, std::int64_t value);
  Query& bind(int index, std::string_view text);
  Query& bind(int index, std::span<const std::uint8_t> blob);

  Step step();
  // Runs a statement that returns no rows; a unique violation is the only expected failure.
  Step run();

  std::int64_t integer(int column) const;
  std::string text(int column) const;
  int changes() const;

 private:
  void check(int code, const char* what) const;

  sqlite3* db_;
  sqlite3_stmt* statement_;
};

// One open database connection with its prepared statements, used by one thread at a time.
class Connection {
 public:
  explicit Connection(const std::string& path);

  // Statements are compiled once per connection and kept: a request then costs a bind
  // and a step, not a parse of the SQL text.
  Query query(std::string_view sql);
  void execute(const char* sql);

 private:
  DatabaseHandle db_;
  std::map<std::string, StatementHandle, std::less<>> statements_;
};

}  // namespace tolvex::accounts
