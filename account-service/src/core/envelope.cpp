/*
 * Turns answers into JSON envelope text. Most envelopes are built as ordered_json, so "success"
 * stays first, and are dumped with invalid UTF-8 replaced. The user list is written straight into
 * a string with append_json_string and the same date formatting, so its member order and escaping
 * must be kept in step with user_json by hand. Dates come from Unix seconds through std::chrono
 * calendar types, always in UTC.
 */
#include "core/envelope.hpp"

#include <chrono>

#include "core/json_text.hpp"
#include "core/messages.hpp"

namespace tolvex::accounts::core {
namespace {

using nlohmann::ordered_json;

// A string that is not valid UTF-8 (only possible for rows written by other tools) is
// repaired instead of throwing halfway through an answer.
std::string serialize(const ordered_json& body) {
  return body.dump(-1, ' ', /*ensure_ascii=*/false, ordered_json::error_handler_t::replace);
}

// Writes exactly `width` digits, zero-padded, filling from the right: 7 with width 2 gives "07".
// The buffer holds at most 8 digits.
void append_digits(std::string& out, long value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

void append_iso8601_utc(std::string& out, std::int64_t unix_seconds) {
  using namespace std::chrono;
  const sys_seconds instant{seconds{unix_seconds}};
  // floor rounds toward negative infinity, so even instants before 1970 get a second of the day
  // from 0 to 86399.
  const auto day = floor<days>(instant);
  const year_month_day date{day};
  // Worked example: 86461 s gives day 1970-01-02 and second_of_day 61, which prints as
  // "1970-01-02T00:01:01Z".
  const auto second_of_day = (instant - day).count();
  append_digits(out, static_cast<int>(date.year()), 4);
  out += '-';
  append_digits(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  append_digits(out, static_cast<unsigned>(date.day()), 2);
  out += 'T';
  append_digits(out, static_cast<long>(second_of_day / 3600), 2);
  out += ':';
  append_digits(out, static_cast<long>(second_of_day / 60 % 60), 2);
  out += ':';
  append_digits(out, static_cast<long>(second_of_day % 60), 2);
  out += 'Z';
}

}  // namespace

std::string iso8601_utc(std::int64_t unix_seconds) {
  std::string out;
  append_iso8601_utc(out, unix_seconds);
  return out;
}

ordered_json user_json(const UserRecord& user) {
  // created_at leaves as an ISO string, the same form users_answer writes by hand.
  return {{"id", user.id}, {"name", user.name}, {"email", user.email}, {"created_at", iso8601_utc(user.created_at)}};
}

Answer success_answer(int status, std::string_view message) {
  return Answer{status, serialize({{"success", true}, {"message", message}}), {}};
}

Answer refusal_answer(int status, std::string_view message) {
  return Answer{status, serialize({{"success", false}, {"message", message}}), {}};
}

Answer refusal_answer(const Refusal& refusal) {
  return refusal_answer(refusal.status, refusal.message);
}

Answer login_answer(std::string_view token, const UserRecord& user) {
  const ordered_json body{
      {"success", true}, {"message", messages::login_ok}, {"token", token}, {"user", user_json(user)}};
  // A bearer token must not linger in any cache between here and the client.
  return Answer{200, serialize(body), {{"Cache-Control", "no-store"}}};
}

Answer users_answer(std::span<const UserRecord> users) {
  std::string body;
  // Capacity is only a guess that saves reallocations: 64 bytes for the wrapper plus about 120 per
  // record, so 1000 users reserve 120 064 bytes.
  body.reserve(64 + users.size() * 120);
  body += R"({"success":true,"users":[)";
  for (const auto& user : users) {
    // Puts a comma before every record except the first, found by comparing the record's address
    // with the span's start.
    if (&user != users.data()) body += ',';
    body += R"({"id":)";
    // The id is written as a bare JSON number, the same as user_json.
    body += std::to_string(user.id);
    body += R"(,"name":)";
    append_json_string(body, user.name);
    body += R"(,"email":)";
    append_json_string(body, user.email);
    body += R"(,"created_at":")";
    append_iso8601_utc(body, user.created_at);
    body += "\"}";
  }
  body += "]}";
  return Answer{200, std::move(body), {}};
}

Answer status_answer(int status) {
  switch (status) {
    case 404:
      return refusal_answer(status, messages::not_found);
    case 405:
      return refusal_answer(status, messages::method_not_allowed);
    case 411:
      return refusal_answer(status, messages::length_required);
    case 413:
      return refusal_answer(status, messages::body_too_large);
    // Any other status: 5xx gets the internal-error text, and the rest (400, say) get the generic
    // bad-request text.
    default:
      if (status >= 500) return refusal_answer(status, messages::internal_error);
      return refusal_answer(status, messages::bad_request);
  }
}

}  // namespace tolvex::accounts::core
