#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "core/settings.hpp"

namespace tolvex::accounts {

// Argon2id password hashes in libsodium's self-describing string form, so the cost of
// each stored hash travels with it and can be raised later without losing accounts.
class PasswordHasher {
 public:
  explicit PasswordHasher(core::HashCost cost);

  std::string hash(std::string_view password) const;
  bool verify(std::string_view stored_hash, std::string_view password) const;
  // True when the hash was made with other limits than the current ones.
  bool needs_rehash(std::string_view stored_hash) const;
  // Spends the same effort as a real check, so an unknown address and a wrong password
  // take equally long to refuse and timing does not reveal which accounts exist.
  void verify_against_nothing(std::string_view password) const;

 private:
  unsigned long long ops_limit_;
  std::size_t mem_limit_;
  // Made on first use rather than at start-up, where it would add a full hash to the
  // time before the service listens.
  mutable std::once_flag decoy_made_;
  mutable std::string decoy_hash_;
};

using TokenDigest = std::array<std::uint8_t, 32>;

// 32 bytes from the system's random source as unpadded base64url (43 characters).
std::string new_session_token();
// SHA-256 of the token text: what the database keeps instead of the token.
TokenDigest token_digest(std::string_view token);
// A long random text, for accounts that must exist but never be signed in to.
std::string random_password();

}  // namespace tolvex::accounts
