#include "core/envelope.hpp"

#include <chrono>
#include <cstdio>

#include "core/messages.hpp"

namespace tolvex::accounts::core {

std::string iso8601_utc(std::int64_t unix_seconds) {
  using namespace std::chrono;
  const sys_seconds instant{seconds{unix_seconds}};
  const auto day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss time{instant - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

nlohmann::ordered_json user_json(const UserRecord& user) {
  return {{"id", user.id}, {"name", user.name}, {"email", user.email}, {"created_at", iso8601_utc(user.created_at)}};
}

Answer success_answer(int status, std::string_view message) {
  return Answer{status, nlohmann::ordered_json{{"success", true}, {"message", message}}, {}};
}

Answer refusal_answer(int status, std::string_view message) {
  return Answer{status, nlohmann::ordered_json{{"success", false}, {"message", message}}, {}};
}

Answer refusal_answer(const Refusal& refusal) { return refusal_answer(refusal.status, refusal.message); }

Answer login_answer(std::string_view token, const UserRecord& user) {
  nlohmann::ordered_json body{{"success", true}, {"message", messages::login_ok}, {"token", token}, {"user", user_json(user)}};
  // A bearer token must not linger in any cache between here and the client.
  return Answer{200, std::move(body), {{"Cache-Control", "no-store"}}};
}

Answer users_answer(std::span<const UserRecord> users) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& user : users) list.push_back(user_json(user));
  return Answer{200, nlohmann::ordered_json{{"success", true}, {"users", std::move(list)}}, {}};
}

Answer status_answer(int status) {
  switch (status) {
    case 404: return refusal_answer(status, messages::not_found);
    case 405: return refusal_answer(status, messages::method_not_allowed);
    case 413: return refusal_answer(status, messages::body_too_large);
    default:
      if (status >= 500) return refusal_answer(status, messages::internal_error);
      return refusal_answer(status, messages::bad_request);
  }
}

std::string serialize(const nlohmann::ordered_json& body) {
  return body.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tolvex::accounts::core
