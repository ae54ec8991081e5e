/*
 * Exercises the account store against a real database file in a temporary directory. The tests
 * cover address uniqueness regardless of letter case, creation order and id allocation, sessions
 * tied to accounts and their expiry, concurrent writers sharing a connection pool, repeatable
 * seeding, and schema checks on reopening. Each test gets a fresh fixture whose members initialise
 * in declaration order, so the store opens its database in a nested folder that did not exist
 * before.
 */
#include "store.hpp"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <thread>
#include <vector>

#include "crypto.hpp"
#include "support/child_process.hpp"

namespace {

using tolvex::accounts::Store;
using tolvex::accounts::StoreError;
using tolvex::accounts::WriteResult;
using tolvex::testing::TempDir;

class StoreTest : public ::testing::Test {
 protected:
  // libsodium must be initialised before use, and a negative result means it could not be.
  static void SetUpTestSuite() { ASSERT_GE(sodium_init(), 0); }

  TempDir dir_;
  std::string path_ = (dir_.path() / "nested" / "accounts.db").string();
  // Declared after dir_ and path_ because members initialise in declaration order; the second
  // argument is the pool size that the concurrency test exceeds.
  std::unique_ptr<Store> store_ = Store::open(path_, 4);

  tolvex::accounts::UserId add(const std::string& name, const std::string& email) {
    // A placeholder hash and a fixed timestamp are enough because these tests never check a
    // password.
    const auto id = store_->create_user(name, email, "$argon2id$stub", 1'800'000'000);
    EXPECT_TRUE(id.has_value()) << email;
    // Falls back to 0 on failure so the test can continue after recording it.
    return id.value_or(0);
  }
};

TEST_F(StoreTest, FileIsOwnerOnly) {
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  // Only the owner read and write bits may be set.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(StoreTest, AddressesAreUniqueIgnoringCase) {
  add("Ann", "Ann@Example.com");
  // The same address in different letter case is refused.
  EXPECT_FALSE(store_->create_user("Other", "ann@example.COM", "h", 0).has_value());
  const auto found = store_->find_credentials("ANN@EXAMPLE.COM");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->user.email, "Ann@Example.com");  // kept as registered
  EXPECT_EQ(found->password_hash, "$argon2id$stub");

  const auto bob = add("Bob", "bob@example.com");
  // Taking another account's address, in any letter case, is refused.
  EXPECT_EQ(store_->update_user(bob, "Bob", "ANN@example.com"), WriteResult::duplicate_email);
  EXPECT_EQ(store_->update_user(bob, "Robert", "BOB@example.com"), WriteResult::done);  // own address, new case
  // An id that was never issued reports not_found.
  EXPECT_EQ(store_->update_user(9999, "X", "x@example.com"), WriteResult::not_found);
}

TEST_F(StoreTest, ListIsInCreationOrderAndIdsAreNeverReused) {
  const auto first = add("Zed", "zed@example.com");
  const auto second = add("Amy", "amy@example.com");
  const auto third = add("Max", "max@example.com");
  // The second delete of the same id finds no row.
  EXPECT_EQ(store_->delete_user(third), WriteResult::done);
  EXPECT_EQ(store_->delete_user(third), WriteResult::not_found);
  const auto fourth = add("Eve", "eve@example.com");
  // The id issued after a deletion is larger than the deleted one, so a freed id is not handed out
  // again.
  EXPECT_GT(fourth, third);

  std::vector<std::string> names;
  for (const auto& user : store_->list_users()) names.push_back(user.name);
  // Order follows creation, not the alphabetical order of names.
  EXPECT_EQ(names, (std::vector<std::string>{"Zed", "Amy", "Eve"}));
  EXPECT_LT(first, second);
}

TEST_F(StoreTest, SessionsEndWithTheirAccountAndExpire) {
  const auto ann = add("Ann", "ann@example.com");
  const auto bob = add("Bob", "bob@example.com");
  const auto ann_digest = tolvex::accounts::token_digest("ann-token");
  const auto bob_digest = tolvex::accounts::token_digest("bob-token");
  // Sessions are keyed by the token's digest and carry an expiry in milliseconds.
  store_->create_session(ann_digest, ann, 5'000);
  store_->create_session(bob_digest, bob, 9'000);
  ASSERT_TRUE(store_->find_session(ann_digest).has_value());
  EXPECT_EQ(store_->find_session(ann_digest)->expires_at_ms, 5'000);

  store_->delete_user(ann);
  // Deleting an account removes its sessions too.
  EXPECT_FALSE(store_->find_session(ann_digest).has_value());

  // A session expiring exactly at the cutoff counts as expired: 9000 with a cutoff of 9000 is
  // removed.
  store_->delete_expired_sessions(9'000);
  EXPECT_FALSE(store_->find_session(bob_digest).has_value());
}

TEST_F(StoreTest, ConcurrentWritersAllLand) {
  // More threads than pooled connections, so borrowers also queue for a connection.
  std::vector<std::jthread> writers;
  for (int t = 0; t < 8; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i) {
        const auto email = "w" + std::to_string(t) + "-" + std::to_string(i) + "@example.com";
        store_->create_user("W", email, "h", 0);
        store_->list_users();
      }
    });
  }
  // Clearing the vector joins every jthread, so all writes finish before the count: 8 threads
  // times 25 users gives 200.
  writers.clear();
  EXPECT_EQ(store_->list_users().size(), 200u);
}

TEST_F(StoreTest, SeedingIsRepeatable) {
  store_->seed_users(50, "h", 0);
  store_->seed_users(50, "h", 0);
  // The second seeding adds nothing, leaving 50 accounts.
  EXPECT_EQ(store_->list_users().size(), 50u);
  EXPECT_EQ(store_->list_users().front().email, "seed-1@example.test");
}

TEST_F(StoreTest, ReopeningKeepsDataAndRefusesNewerSchemas) {
  add("Ann", "ann@example.com");
  store_.reset();
  // Reopening with a pool of one still sees the account added earlier.
  store_ = Store::open(path_, 1);
  EXPECT_EQ(store_->list_users().size(), 1u);
  store_.reset();

  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
    // The handle closes the raw connection at the end of the scope, before the store reopens the
    // file.
    const tolvex::accounts::DatabaseHandle db(raw);
    // Setting a schema version above what the store knows makes the next open throw.
    ASSERT_EQ(sqlite3_exec(db.get(), "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  EXPECT_THROW(Store::open(path_, 1), StoreError);
}

}  // namespace
