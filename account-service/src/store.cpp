/*
 * Keeps accounts and sessions in one SQLite file. Each Store method borrows a Connection from a
 * capped pool through a Lease, whose destructor hands it back, then runs cached statements on it.
 * open() must come first: it creates the file owner-only, switches to WAL, refuses a newer schema
 * version and applies the schema. Missing rows and duplicate emails come back as nullopt or a
 * WriteResult; other database failures throw StoreError.
 */
#include "store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tolvex::accounts {
namespace {

constexpr int schema_version = 1;

// AUTOINCREMENT keeps deleted ids from being handed out again, so a client holding an
// old list can never edit or delete a newer account by mistake. NOCASE makes
// "Ann@Example.com" and "ann@example.com" one account, as mail systems treat them.
constexpr const char* schema = R"sql(
  CREATE TABLE IF NOT EXISTS users (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    name          TEXT    NOT NULL,
    email         TEXT    NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT    NOT NULL,
    created_at    INTEGER NOT NULL
  );
  CREATE TABLE IF NOT EXISTS sessions (
    token_digest  BLOB    PRIMARY KEY,
    user_id       INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    expires_at_ms INTEGER NOT NULL
  ) WITHOUT ROWID;
  CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions(user_id);
  CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_at_ms);
)sql";

// SQLite creates files with the process umask; the database holds password hashes and
// addresses, so make it owner-only before SQLite first touches it. The -wal and -shm
// files copy the main file's mode.
void create_private_file(const std::string& path) {
  // create_directories returns true only when it made a folder, so existing folders keep their
  // modes; only the innermost parent folder is narrowed to owner-only.
  const std::filesystem::path file(path);
  if (file.has_parent_path()) {
    std::error_code ignored;
    if (std::filesystem::create_directories(file.parent_path(), ignored)) {
      std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all, ignored);
    }
  }
  // Mode 0600 applies only when the file is created here; an existing file is opened and closed
  // without a mode change.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw StoreError("cannot create database " + path + ": " + std::strerror(errno));
  ::close(fd);
}

// Every query read through here must select id, name, email and created_at as columns 0 to 3 in
// that order.
UserRecord read_user(const Query& row) {
  return UserRecord{row.integer(0), row.text(1), row.text(2), row.integer(3)};
}

}  // namespace

class Store::Lease {
 public:
  Lease(Store& store, std::unique_ptr<Connection> connection) : store_(store), connection_(std::move(connection)) {}
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  // Runs on every way out of a Store method, exceptions included, so the connection goes back to
  // the pool.
  ~Lease() { store_.give_back(std::move(connection_)); }
  Connection* operator->() const { return connection_.get(); }

 private:
  Store& store_;
  std::unique_ptr<Connection> connection_;
};

// A cap of 0 is raised to 1; with 0, borrow() would wait forever.
Store::Store(std::string path, std::size_t max_connections)
    : path_(std::move(path)), max_connections_(max_connections == 0 ? 1 : max_connections) {}

std::unique_ptr<Store> Store::open(const std::string& path, std::size_t max_connections) {
  create_private_file(path);
  auto store = std::make_unique<Store>(path, max_connections);
  auto connection = store->borrow();
  // WAL mode is recorded in the file itself, so setting it once here covers every later
  // connection.
  connection->execute("PRAGMA journal_mode = WAL");
  auto version_query = connection->query("PRAGMA user_version");
  version_query.step();
  const auto version = version_query.integer(0);
  if (version > schema_version) {
    throw StoreError("database " + path + " was written by a newer tolvex-accounts (schema " + std::to_string(version) +
                     ")");
  }
  // Every statement uses IF NOT EXISTS, so applying the schema to an existing version-1 file
  // changes nothing.
  connection->execute(schema);
  connection->execute("PRAGMA user_version = 1");
  return store;
}

Store::Lease Store::borrow() {
  std::unique_lock lock(mutex_);
  // Waits until a parked connection exists or fewer than max_connections are open; with a cap of 4
  // and all 4 leased, it sleeps until give_back notifies.
  returned_.wait(lock, [&] { return !idle_.empty() || opened_ < max_connections_; });
  if (!idle_.empty()) {
    auto connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
  }
  // The slot is counted before unlocking so other threads cannot open past the cap while this
  // connection is opened outside the lock.
  ++opened_;
  lock.unlock();
  try {
    return Lease(*this, std::make_unique<Connection>(path_));
  } catch (...) {
    // A failed open gives its slot back, so the count matches the connections that exist.
    std::scoped_lock relock(mutex_);
    --opened_;
    throw;
  }
}

void Store::give_back(std::unique_ptr<Connection> connection) {
  {
    std::scoped_lock lock(mutex_);
    // A null connection frees its slot instead of being parked.
    if (connection) {
      idle_.push_back(std::move(connection));
    } else {
      --opened_;
    }
  }
  returned_.notify_one();
}

std::optional<UserId> Store::create_user(std::string_view name, std::string_view email, std::string_view password_hash,
                                         std::int64_t created_at) {
  auto connection = borrow();
  auto insert = connection->query("INSERT INTO users (name, email, password_hash, created_at) VALUES (?1, ?2, ?3, ?4)");
  insert.bind(1, name).bind(2, email).bind(3, password_hash).bind(4, created_at);
  // A taken email, compared without regard to case, yields nullopt rather than an error.
  if (insert.run() == Step::unique_violation) return std::nullopt;
  // last_insert_rowid is per connection, and no other thread uses this one until the lease ends,
  // so it is the id just inserted.
  auto last = connection->query("SELECT last_insert_rowid()");
  last.step();
  return last.integer(0);
}

std::optional<StoredCredentials> Store::find_credentials(std::string_view email) {
  auto connection = borrow();
  auto select = connection->query("SELECT id, name, email, created_at, password_hash FROM users WHERE email = ?1");
  select.bind(1, email);
  if (select.step() != Step::row) return std::nullopt;
  return StoredCredentials{read_user(select), select.text(4)};
}

void Store::replace_password_hash(UserId id, std::string_view password_hash) {
  auto connection = borrow();
  connection->query("UPDATE users SET password_hash = ?2 WHERE id = ?1").bind(1, id).bind(2, password_hash).run();
}

void Store::create_session(std::span<const std::uint8_t> token_digest, UserId user, std::int64_t expires_at_ms) {
  auto connection = borrow();
  auto insert = connection->query("INSERT INTO sessions (token_digest, user_id, expires_at_ms) VALUES (?1, ?2, ?3)");
  // A repeated 256-bit random value would mean the random source is broken.
  if (insert.bind(1, token_digest).bind(2, user).bind(3, expires_at_ms).run() == Step::unique_violation) {
    throw StoreError("token collision");
  }
}

std::optional<core::StoredSession> Store::find_session(std::span<const std::uint8_t> token_digest) {
  auto connection = borrow();
  auto select = connection->query("SELECT user_id, expires_at_ms FROM sessions WHERE token_digest = ?1");
  select.bind(1, token_digest);
  // Expired rows are returned as they are; no time is compared here.
  if (select.step() != Step::row) return std::nullopt;
  return core::StoredSession{select.integer(0), select.integer(1)};
}

void Store::delete_expired_sessions(std::int64_t now_ms) {
  auto connection = borrow();
  // A session expiring exactly at now_ms counts as expired.
  connection->query("DELETE FROM sessions WHERE expires_at_ms <= ?1").bind(1, now_ms).run();
}

std::vector<UserRecord> Store::list_users() {
  auto connection = borrow();
  auto select = connection->query("SELECT id, name, email, created_at FROM users ORDER BY id");
  std::vector<UserRecord> users;
  while (select.step() == Step::row) users.push_back(read_user(select));
  return users;
}

WriteResult Store::update_user(UserId id, std::string_view name, std::string_view email) {
  auto connection = borrow();
  auto update = connection->query("UPDATE users SET name = ?2, email = ?3 WHERE id = ?1");
  if (update.bind(1, id).bind(2, name).bind(3, email).run() == Step::unique_violation) {
    return WriteResult::duplicate_email;
  }
  // Zero changed rows is read as no account having that id.
  return update.changes() == 0 ? WriteResult::not_found : WriteResult::done;
}

WriteResult Store::delete_user(UserId id) {
  auto connection = borrow();
  auto remove = connection->query("DELETE FROM users WHERE id = ?1");
  // With foreign keys on, the cascade deletes the account's sessions in the same statement.
  remove.bind(1, id).run();
  return remove.changes() == 0 ? WriteResult::not_found : WriteResult::done;
}

void Store::seed_users(std::size_t count, std::string_view password_hash, std::int64_t created_at) {
  auto connection = borrow();
  // IMMEDIATE takes the write lock at the start, so the whole batch commits together or rolls back
  // on any error.
  connection->execute("BEGIN IMMEDIATE");
  try {
    for (std::size_t n = 1; n <= count; ++n) {
      const auto number = std::to_string(n);
      // Each pass fetches the cached statement again; the previous pass's Query reset it when it
      // went out of scope.
      auto insert = connection->query(
          "INSERT OR IGNORE INTO users (name, email, password_hash, created_at) VALUES (?1, ?2, ?3, ?4)");
      insert.bind(1, "Seed User " + number).bind(2, "seed-" + number + "@example.test").bind(3, password_hash);
      insert.bind(4, created_at).run();
    }
    connection->execute("COMMIT");
  } catch (...) {
    connection->execute("ROLLBACK");
    throw;
  }
}

}  // namespace tolvex::accounts
