#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "core/answer.hpp"
#include "core/requests.hpp"

// Builds the JSON envelope that every answer carries: `success` first, `message` where
// someone will read it, then the operation's payload.
namespace tolvex::accounts::core {

struct UserRecord {
  UserId id = 0;
  std::string name;
  std::string email;
  std::int64_t created_at = 0;  // Unix seconds, UTC
};

// ISO 8601 in UTC with a "Z", the one date-time form every web engine's Date parser reads.
std::string iso8601_utc(std::int64_t unix_seconds);

nlohmann::ordered_json user_json(const UserRecord& user);

Answer success_answer(int status, std::string_view message);
Answer refusal_answer(int status, std::string_view message);
Answer refusal_answer(const Refusal& refusal);
Answer login_answer(std::string_view token, const UserRecord& user);
Answer users_answer(std::span<const UserRecord> users);

// The envelope for an error the HTTP library itself detected (unparseable request,
// oversized body, no route), whose answer would otherwise have no body at all.
Answer status_answer(int status);

}  // namespace tolvex::accounts::core
