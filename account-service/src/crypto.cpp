/*
 * Wraps libsodium for the service's secrets: Argon2id password hashes with limits chosen from
 * HashCost, random bearer tokens and their SHA-256 digests, and random passwords. Tokens and
 * random passwords share one unpadded base64url encoder.
 */
#include "crypto.hpp"

#include <sodium.h>

#include <stdexcept>

#include "core/session.hpp"

namespace tolvex::accounts {
namespace {

std::string base64url(const unsigned char* bytes, std::size_t size) {
  constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string text(sodium_base64_ENCODED_LEN(size, variant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, variant);
  // For 32 bytes the length macro gives 44, so a token ends up 43 characters, matching
  // token_text_length; 24 bytes give 32.
  text.resize(text.size() - 1);  // the encoded length counts the terminating NUL
  return text;
}

}  // namespace

PasswordHasher::PasswordHasher(core::HashCost cost)
    : ops_limit_(cost == core::HashCost::interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN),
      mem_limit_(cost == core::HashCost::interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE
                                                     : crypto_pwhash_MEMLIMIT_MIN) {}

std::string PasswordHasher::hash(std::string_view password) const {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), ops_limit_, mem_limit_) != 0) {
    // Argon2 could not get its working memory.
    throw std::runtime_error("password hashing failed: out of memory");
  }
  // crypto_pwhash_str writes a NUL-terminated string, so the std::string stops at the NUL.
  return out;
}

bool PasswordHasher::verify(std::string_view stored_hash, std::string_view password) const {
  // libsodium wants a NUL-terminated hash string.
  const std::string hash_text(stored_hash);
  return crypto_pwhash_str_verify(hash_text.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHasher::needs_rehash(std::string_view stored_hash) const {
  const std::string hash_text(stored_hash);
  // A nonzero result covers hashes made with other limits as well as text libsodium cannot read as
  // a hash.
  return crypto_pwhash_str_needs_rehash(hash_text.c_str(), ops_limit_, mem_limit_) != 0;
}

void PasswordHasher::verify_against_nothing(std::string_view password) const {
  // call_once makes the decoy once even when several threads arrive together. It uses the current
  // limits, so its check costs what a real one does, and its random password means no input
  // matches. The first call also pays for making the hash.
  std::call_once(decoy_made_, [this] { decoy_hash_ = hash(random_password()); });
  static_cast<void>(verify(decoy_hash_, password));
}

std::string new_session_token() {
  std::array<unsigned char, core::token_bytes> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  auto token = base64url(bytes.data(), bytes.size());
  // Only the raw bytes are wiped; the returned text still carries the secret.
  sodium_memzero(bytes.data(), bytes.size());
  return token;
}

TokenDigest token_digest(std::string_view token) {
  TokenDigest digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(token.data()), token.size());
  return digest;
}

std::string random_password() {
  std::array<unsigned char, 24> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return base64url(bytes.data(), bytes.size());
}

}  // namespace tolvex::accounts
