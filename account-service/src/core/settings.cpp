/*
 * Turns the command-line arguments and two environment variables into Settings, or into a request
 * for help, or a usage error with its message. parse_command_line walks the arguments once and
 * hands each value to a small parser here: address, duration or plain number. It checks each
 * value's range, then applies two checks that need the whole line, the loopback rule and the
 * default database path. The environment arrives as a parameter, and every refusal comes back as a
 * UsageError rather than an exception.
 */
#include "core/settings.hpp"

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <limits>

namespace tolvex::accounts::core {
namespace {

template <class Number>
std::optional<Number> parse_number(std::string_view text) {
  // from_chars accepts no leading whitespace or plus sign, and for an unsigned Number no minus
  // sign either; a value out of range for Number is an error, so "70000" fails as a port.
  Number value{};
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr != end rejects trailing text, so "8787x" is refused rather than read as 8787.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The upper bound for --token-lifetime; parse_duration alone caps only at what fits in int64
// milliseconds.
constexpr std::chrono::milliseconds longest_token_lifetime = std::chrono::days(365);

}  // namespace

std::optional<ListenAddress> parse_listen_address(std::string_view text) {
  std::string_view host;
  std::string_view port_text;
  // Bracketed form: for "[::1]:8787" close is 4, host becomes "::1" and the port text starts after
  // "]:", at index 6.
  if (text.starts_with('[')) {
    const auto close = text.find(']');
    // substr at close + 1 yields an empty view when ']' ends the text, so "[::1]" fails here
    // instead of throwing.
    if (close == std::string_view::npos || text.substr(close + 1, 1) != ":") return std::nullopt;
    host = text.substr(1, close - 1);
    port_text = text.substr(close + 2);
  } else {
    // The last colon splits host from port, so "localhost:8787" gives host "localhost".
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port_text = text.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) return std::nullopt;  // IPv6 needs brackets
  }
  const auto port = parse_number<std::uint16_t>(port_text);
  // An empty host, as in ":8787" or "[]:8787", is refused; port 0 passes here.
  if (host.empty() || !port) return std::nullopt;
  return ListenAddress{std::string(host), *port};
}

bool is_loopback_host(std::string_view host) {
  // Only this exact lowercase name counts; any other host name is treated as remote.
  if (host == "localhost") return true;
  const std::string text(host);
  std::array<unsigned char, 16> address{};
  if (inet_pton(AF_INET, text.c_str(), address.data()) == 1) return address[0] == 127;
  if (inet_pton(AF_INET6, text.c_str(), address.data()) == 1) {
    constexpr std::array<unsigned char, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return address == loopback;
  }
  return false;
}

std::optional<std::chrono::milliseconds> parse_duration(std::string_view text) {
  struct Unit {
    std::string_view suffix;
    std::int64_t ms;
  };
  // "ms" before "s" so the longer suffix wins.
  constexpr std::array<Unit, 5> units{{{"ms", 1}, {"s", 1000}, {"m", 60'000}, {"h", 3'600'000}, {"d", 86'400'000}}};
  // A number with no suffix is read as seconds: "90" gives 90000 ms.
  std::int64_t scale = 1000;
  for (const auto& unit : units) {
    if (text.ends_with(unit.suffix)) {
      scale = unit.ms;
      text.remove_suffix(unit.suffix.size());
      break;
    }
  }
  const auto count = parse_number<std::int64_t>(text);
  // Zero and negative counts are refused, and the division test keeps count * scale from
  // overflowing: "7d" gives 7 * 86400000 = 604800000 ms.
  if (!count || *count <= 0 || *count > std::numeric_limits<std::int64_t>::max() / scale) return std::nullopt;
  return std::chrono::milliseconds(*count * scale);
}

std::optional<std::string> default_database_path(const Environment& environment) {
  // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (environment.xdg_data_home && environment.xdg_data_home->starts_with('/')) {
    return *environment.xdg_data_home + "/tolvex-accounts/accounts.db";
  }
  // An empty HOME is treated like a missing one, as an empty or relative XDG_DATA_HOME is above.
  if (environment.home && !environment.home->empty()) {
    return *environment.home + "/.local/share/tolvex-accounts/accounts.db";
  }
  return std::nullopt;
}

CommandLine parse_command_line(std::span<const std::string_view> args, const Environment& environment) {
  Settings settings;
  bool database_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto option = args[i];
    // Help wins over everything after it, but an error in an earlier option is returned first.
    if (option == "--help" || option == "-h") return ShowHelp{};
    if (option == "--allow-remote") {
      settings.allow_remote = true;
      continue;
    }
    if (option == "--insecure-fast-hashing") {
      settings.hash_cost = HashCost::minimum;
      continue;
    }
    // Only these options take a value, so the final else below handles --seed-users.
    const bool takes_value = option == "--listen" || option == "--database" || option == "--token-lifetime" ||
                             option == "--threads" || option == "--max-body" || option == "--seed-users";
    if (!takes_value) return UsageError{"unknown option '" + std::string(option) + "' (see --help)"};
    // Checked before ++i so a trailing option without a value never reads past the end of args.
    if (i + 1 == args.size()) return UsageError{"option " + std::string(option) + " needs a value"};
    const auto value = args[++i];
    const auto invalid = [&](std::string_view what) {
      return UsageError{"invalid value '" + std::string(value) + "' for " + std::string(option) + ": " +
                        std::string(what)};
    };
    if (option == "--listen") {
      const auto address = parse_listen_address(value);
      if (!address) return invalid("expected HOST:PORT, e.g. 127.0.0.1:8787 or [::1]:8787");
      settings.host = address->host;
      settings.port = address->port;
    } else if (option == "--database") {
      if (value.empty()) return invalid("expected a file path");
      settings.database = value;
      database_given = true;
    } else if (option == "--token-lifetime") {
      const auto lifetime = parse_duration(value);
      if (!lifetime || *lifetime > longest_token_lifetime)
        return invalid("expected a duration such as 30m, 24h or 7d, at most 365d");
      settings.token_lifetime = *lifetime;
    } else if (option == "--threads") {
      const auto threads = parse_number<unsigned>(value);
      if (!threads || *threads == 0 || *threads > 256) return invalid("expected a number from 1 to 256");
      settings.threads = *threads;
    } else if (option == "--max-body") {
      const auto bytes = parse_number<std::size_t>(value);
      if (!bytes || *bytes < 1024 || *bytes > 1024 * 1024) return invalid("expected a byte count from 1024 to 1048576");
      settings.max_body_bytes = *bytes;
    } else {
      const auto count = parse_number<std::size_t>(value);
      if (!count || *count > 1'000'000) return invalid("expected a number up to 1000000");
      settings.seed_users = *count;
    }
  }
  if (!is_loopback_host(settings.host) && !settings.allow_remote) {
    return UsageError{"refusing to listen on non-loopback address '" + settings.host +
                      "': this service speaks plain HTTP, so passwords and tokens would cross the network "
                      "unencrypted. Put a TLS proxy in front and pass --allow-remote if you mean it."};
  }
  // The default path is looked up only when --database was absent, so a missing HOME is no error
  // when a file is given.
  if (!database_given) {
    const auto path = default_database_path(environment);
    if (!path) return UsageError{"neither XDG_DATA_HOME nor HOME is set; pass --database FILE"};
    settings.database = *path;
  }
  return settings;
}

// The defaults and ranges quoted here repeat those in Settings and parse_command_line, so changing
// one means changing the other.
std::string help_text() {
  return R"(Usage: tolvex-accounts [OPTIONS]

A small account service for the Tolvex desktop client: register, sign in, list, edit
and delete users under /api (login.php, register.php, users.php), JSON over HTTP.

Options:
  --listen HOST:PORT       address to listen on (default 127.0.0.1:8787; port 0 picks
                           a free port). IPv6 in brackets: [::1]:8787
  --database FILE          SQLite database file, created if missing
                           (default $XDG_DATA_HOME/tolvex-accounts/accounts.db,
                           or ~/.local/share/tolvex-accounts/accounts.db)
  --token-lifetime TIME    how long a sign-in stays valid: 500ms, 30s, 15m, 24h, 7d
                           (default 24h; a bare number means seconds)
  --threads N              request worker threads (default 16); each open keep-alive
                           connection holds one
  --max-body BYTES         largest request body accepted (default 16384)
  --allow-remote           permit a non-loopback listen address. The service speaks
                           plain HTTP: only do this behind a TLS proxy
  -h, --help               show this text

Testing and benchmarking only:
  --insecure-fast-hashing  hash new passwords with libsodium's minimum Argon2id cost.
                           Such hashes are upgraded on the next sign-in without it
  --seed-users N           add N generated accounts (seed-N@example.test, random
                           unusable passwords) before serving

Once listening it prints "tolvex-accounts listening on http://HOST:PORT/api" on
standard output. Each request is logged as one line on standard error; bodies,
tokens and passwords are never logged. SIGINT or SIGTERM stops it cleanly.
)";
}

}  // namespace tolvex::accounts::core
