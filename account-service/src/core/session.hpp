#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/answer.hpp"
#include "core/requests.hpp"

// Bearer tokens: 32 random bytes sent as unpadded base64url. The service keeps only a
// digest of each token, so a copy of the database hands out no sessions.
namespace tolvex::accounts::core {

inline constexpr std::size_t token_bytes = 32;
inline constexpr std::size_t token_text_length = 43;  // ceil(32 * 8 / 6), no padding

struct NoCredential {};
struct MalformedCredential {};
struct BearerToken {
  std::string_view text;
};
using Credential = std::variant<NoCredential, MalformedCredential, BearerToken>;

// Reads an Authorization header value. The scheme name is case-insensitive; a token that
// cannot be one of ours is rejected here, before any lookup.
Credential read_credential(std::optional<std::string_view> authorization);

bool is_well_formed_token(std::string_view token);

struct StoredSession {
  UserId user_id = 0;
  std::int64_t expires_at_ms = 0;
};

// Decides whether a presented token opens the users endpoints. `session` is what the
// store found for the token's digest, if anything.
std::optional<Refusal> session_refusal(const std::optional<StoredSession>& session, std::int64_t now_ms);

Refusal credential_refusal(const Credential& credential);

}  // namespace tolvex::accounts::core
