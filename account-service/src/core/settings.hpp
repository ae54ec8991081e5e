#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tolvex::accounts::core {

enum class HashCost {
  interactive,  // libsodium's interactive limits: the real setting
  minimum,      // tests and benchmark seeding only: trivially brute-forced
};

struct Settings {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8787;  // 0 picks a free port, which is then printed
  std::string database;
  std::chrono::milliseconds token_lifetime = std::chrono::hours(24);
  bool allow_remote = false;
  unsigned threads = 16;
  std::size_t max_body_bytes = 16 * 1024;
  HashCost hash_cost = HashCost::interactive;
  std::size_t seed_users = 0;
};

struct ShowHelp {};
struct UsageError {
  std::string message;
};
using CommandLine = std::variant<Settings, ShowHelp, UsageError>;

// The environment variables the defaults depend on, passed in so parsing stays pure.
struct Environment {
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> home;
};

CommandLine parse_command_line(std::span<const std::string_view> args, const Environment& environment);

std::string help_text();

// "127.0.0.1:8787", "localhost:8787", "[::1]:8787".
struct ListenAddress {
  std::string host;
  std::uint16_t port = 0;
};
std::optional<ListenAddress> parse_listen_address(std::string_view text);
bool is_loopback_host(std::string_view host);

// "90" (seconds), "500ms", "30s", "15m", "24h", "7d".
std::optional<std::chrono::milliseconds> parse_duration(std::string_view text);

// $XDG_DATA_HOME/tolvex-accounts/accounts.db, falling back to ~/.local/share as the
// XDG base directory rules say.
std::optional<std::string> default_database_path(const Environment& environment);

}  // namespace tolvex::accounts::core
