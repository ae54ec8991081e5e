/*
 * Turns an Authorization header into one of three credential shapes and decides which 401 to send.
 * read_credential checks only the form of the header. session_refusal judges what the store found
 * for the token's digest, while credential_refusal covers headers that never reach a lookup.
 */
#include "core/session.hpp"

#include <algorithm>
#include <cctype>

#include "core/messages.hpp"

namespace tolvex::accounts::core {
namespace {

bool is_base64url_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool is_well_formed_token(std::string_view token) {
  return token.size() == token_text_length && std::all_of(token.begin(), token.end(), is_base64url_char);
}

Credential read_credential(std::optional<std::string_view> authorization) {
  if (!authorization) return NoCredential{};
  std::string_view value = *authorization;
  const auto space = value.find(' ');
  if (space == std::string_view::npos || !equals_ignoring_case(value.substr(0, space), "Bearer")) {
    return MalformedCredential{};
  }
  // The token view points into the header value, so it lives only as long as that text; spaces on
  // either side are trimmed, so "bearer   TOKEN " reads the same as "Bearer TOKEN".
  auto token = value.substr(space + 1);
  token.remove_prefix(std::min(token.find_first_not_of(' '), token.size()));
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  if (!is_well_formed_token(token)) return MalformedCredential{};
  return BearerToken{token};
}

std::optional<Refusal> session_refusal(const std::optional<StoredSession>& session, std::int64_t now_ms) {
  if (!session) return Refusal{401, std::string(messages::token_invalid)};
  // A session counts as expired at its own timestamp, not one millisecond later.
  if (session->expires_at_ms <= now_ms) return Refusal{401, std::string(messages::token_expired)};
  return std::nullopt;
}

Refusal credential_refusal(const Credential& credential) {
  // Anything other than a missing header, a malformed one included, gets the invalid-token
  // message.
  if (std::holds_alternative<NoCredential>(credential)) return {401, std::string(messages::token_missing)};
  return {401, std::string(messages::token_invalid)};
}

}  // namespace tolvex::accounts::core
