#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/answer.hpp"

// Turns request bodies into checked values. Each parser either yields a value that the
// storage layer may use as is, or the refusal to send back; nothing here throws.
namespace tolvex::accounts::core {

inline constexpr std::size_t name_max_code_points = 100;
inline constexpr std::size_t email_max_bytes = 254;
inline constexpr std::size_t password_min_utf16 = 6;
inline constexpr std::size_t password_max_bytes = 1024;

using UserId = std::int64_t;

struct LoginInput {
  std::string email;
  std::string password;
};

struct RegistrationInput {
  std::string name;
  std::string email;
  std::string password;
};

struct UserUpdateInput {
  UserId id = 0;
  std::string name;
  std::string email;
};

struct UserDeletionInput {
  UserId id = 0;
};

template <class T>
using Parsed = std::variant<T, Refusal>;

Parsed<LoginInput> parse_login(std::string_view body);
Parsed<RegistrationInput> parse_registration(std::string_view body);
Parsed<UserUpdateInput> parse_user_update(std::string_view body);
Parsed<UserDeletionInput> parse_user_deletion(std::string_view body);

}  // namespace tolvex::accounts::core
