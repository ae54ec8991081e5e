/*
 * Parses request bodies for login, registration, user update and user deletion into typed input or
 * a 400 Refusal. Each parser first requires a JSON object, then reads members through
 * MemberReader, which keeps only the first type error. It then checks that the required fields are
 * present, then applies the name, email and password rules in that order. The earliest failing
 * step decides the message.
 */
#include "core/requests.hpp"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/messages.hpp"
#include "core/text_rules.hpp"

namespace tolvex::accounts::core {
namespace {

using nlohmann::json;

// Every input refusal uses status 400.
Refusal bad_input(std::string_view message) {
  return {400, std::string(message)};
}

std::optional<json> parse_object(std::string_view body) {
  // With exceptions off, bad JSON yields a discarded value, which is not an object, so malformed
  // and non-object bodies share one refusal.
  auto value = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return std::nullopt;
  return value;
}

// Reads members of one request object and keeps the first refusal, so each parser reads
// as a straight line and reports the earliest problem.
class MemberReader {
 public:
  explicit MemberReader(const json& object) : object_(object) {}

  // A member that is absent, null or "" counts as not given, so the caller gets the
  // "required" message; any other non-string is a client bug worth naming precisely.
  std::string text(const char* key) {
    const auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return {};
    if (!it->is_string()) {
      // The message names the key: {"email":5} gives "Member 'email' must be a string".
      refuse("Member '" + std::string(key) + "' must be a string");
      return {};
    }
    return it->get<std::string>();
  }

  // The client sends the id back exactly as the list gave it (a JSON number), but other
  // callers commonly send the digits as a string; both name the same account.
  UserId id() {
    const auto it = object_.find("id");
    if (it == object_.end() || it->is_null()) {
      refuse(messages::id_required);
      return 0;
    }
    UserId value = 0;
    // Only unsigned JSON numbers count; negatives, floats such as 3.0 and booleans leave value at
    // 0 and are refused as invalid.
    if (it->is_number_unsigned()) {
      const auto number = it->get<std::uint64_t>();
      // Numbers past UserId's maximum are left at 0 instead of wrapping.
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<UserId>::max())) {
        value = static_cast<UserId>(number);
      }
    } else if (it->is_string()) {
      const auto& digits = it->get_ref<const std::string&>();
      const auto* end = digits.data() + digits.size();
      // The whole string must be digits: "12" gives 12, while "12a", " 12", "+12" and "" all end
      // as 0.
      const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
      if (ec != std::errc() || ptr != end) value = 0;
    }
    if (value <= 0) refuse(messages::id_invalid);
    return value;
  }

  // Only the first problem is kept; later ones are dropped.
  void refuse(std::string_view message) {
    if (!refusal_) refusal_ = bad_input(message);
  }

  const std::optional<Refusal>& refusal() const { return refusal_; }

 private:
  const json& object_;
  std::optional<Refusal> refusal_;
};

std::optional<Refusal> check_email(std::string_view email) {
  // Length is checked first, in bytes, so an over-long address gets the specific message rather
  // than the format one.
  if (email.size() > email_max_bytes) return bad_input(messages::email_too_long);
  if (!is_valid_email(email) || has_control_characters(email)) return bad_input(messages::email_invalid);
  return std::nullopt;
}

std::optional<Refusal> check_name(std::string_view name) {
  if (has_control_characters(name)) return bad_input(messages::name_invalid);
  // Length counts code points, not bytes: 100 "é" characters take 200 bytes and still pass.
  if (code_point_count(name) > name_max_code_points) return bad_input(messages::name_too_long);
  return std::nullopt;
}

std::optional<Refusal> check_password(std::string_view password) {
  // A single emoji counts 2 toward the UTF-16 minimum but 4 toward the byte maximum.
  if (utf16_length(password) < password_min_utf16) return bad_input(messages::password_too_short);
  if (password.size() > password_max_bytes) return bad_input(messages::password_too_long);
  return std::nullopt;
}

}  // namespace

Parsed<LoginInput> parse_login(std::string_view body) {
  const auto object = parse_object(body);
  if (!object) return bad_input(messages::body_not_object);
  MemberReader read(*object);
  auto email = read.text("email");
  auto password = read.text("password");
  // Type errors are reported before missing fields.
  if (read.refusal()) return *read.refusal();
  // Login applies no format or length rules, only presence.
  if (email.empty() || password.empty()) return bad_input(messages::login_fields_required);
  return LoginInput{std::move(email), std::move(password)};
}

Parsed<RegistrationInput> parse_registration(std::string_view body) {
  const auto object = parse_object(body);
  if (!object) return bad_input(messages::body_not_object);
  MemberReader read(*object);
  auto name = read.text("name");
  auto email = read.text("email");
  auto password = read.text("password");
  if (read.refusal()) return *read.refusal();
  // The name must pass is_blank, while email and password only need to be non-empty.
  if (is_blank(name) || email.empty() || password.empty()) {
    return bad_input(messages::registration_fields_required);
  }
  if (auto refusal = check_name(name)) return *refusal;
  if (auto refusal = check_email(email)) return *refusal;
  if (auto refusal = check_password(password)) return *refusal;
  return RegistrationInput{std::move(name), std::move(email), std::move(password)};
}

Parsed<UserUpdateInput> parse_user_update(std::string_view body) {
  const auto object = parse_object(body);
  if (!object) return bad_input(messages::body_not_object);
  MemberReader read(*object);
  // The id is read first, so a missing or bad id is reported before any name or email problem.
  const auto id = read.id();
  auto name = read.text("name");
  auto email = read.text("email");
  if (read.refusal()) return *read.refusal();
  // Updates carry no password; only the name and email are changed.
  if (is_blank(name) || is_blank(email)) return bad_input(messages::update_fields_required);
  if (auto refusal = check_name(name)) return *refusal;
  if (auto refusal = check_email(email)) return *refusal;
  return UserUpdateInput{id, std::move(name), std::move(email)};
}

Parsed<UserDeletionInput> parse_user_deletion(std::string_view body) {
  const auto object = parse_object(body);
  if (!object) return bad_input(messages::body_not_object);
  MemberReader read(*object);
  const auto id = read.id();
  if (read.refusal()) return *read.refusal();
  return UserDeletionInput{id};
}

}  // namespace tolvex::accounts::core
