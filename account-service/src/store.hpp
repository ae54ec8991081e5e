#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/envelope.hpp"
#include "core/session.hpp"
#include "sqlite_handles.hpp"

namespace tolvex::accounts {

using core::UserId;
using core::UserRecord;

struct StoredCredentials {
  UserRecord user;
  std::string password_hash;
};

enum class WriteResult { done, not_found, duplicate_email };

// The accounts database. Every method is safe to call from any number of threads at
// once: each call borrows its own connection, and SQLite's WAL mode lets readers run
// beside a writer.
class Store {
 public:
  Store(std::string path, std::size_t max_connections);

  // Creates the file (owner-only) and its folder when missing, then the schema.
  static std::unique_ptr<Store> open(const std::string& path, std::size_t max_connections);

  std::optional<UserId> create_user(std::string_view name, std::string_view email, std::string_view password_hash,
                                    std::int64_t created_at);
  std::optional<StoredCredentials> find_credentials(std::string_view email);
  void replace_password_hash(UserId id, std::string_view password_hash);

  void create_session(std::span<const std::uint8_t> token_digest, UserId user, std::int64_t expires_at_ms);
  std::optional<core::StoredSession> find_session(std::span<const std::uint8_t> token_digest);
  void delete_expired_sessions(std::int64_t now_ms);

  // Oldest account first: ids only grow, so the order never shifts under the client.
  std::vector<UserRecord> list_users();
  WriteResult update_user(UserId id, std::string_view name, std::string_view email);
  // Also ends every session of the account.
  WriteResult delete_user(UserId id);

  // Adds `count` generated accounts in one transaction, all sharing one hash.
  void seed_users(std::size_t count, std::string_view password_hash, std::int64_t created_at);

 private:
  class Lease;
  Lease borrow();
  void give_back(std::unique_ptr<Connection> connection);

  std::string path_;
  std::size_t max_connections_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t opened_ = 0;
};

}  // namespace tolvex::accounts
