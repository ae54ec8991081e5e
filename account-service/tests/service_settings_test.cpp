/*
 * Checks how command-line arguments and an environment of optional data-folder and home paths
 * become settings, a help request or a usage error, and tests the duration, loopback and
 * listen-address helpers on their own. Every test goes through parse, which supplies an
 * environment with only a home folder unless one is given. usage_error reduces a result to its
 * message so a test can search it for a phrase.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/settings.hpp"

namespace core = tolvex::accounts::core;
using namespace std::chrono_literals;

namespace {

// The data-folder slot is left empty, so the default database path is built from the home folder
// alone.
const core::Environment home_only{std::nullopt, "/home/ann"};

core::CommandLine parse(std::vector<std::string_view> args, const core::Environment& environment = home_only) {
  return core::parse_command_line(args, environment);
}

std::string usage_error(const core::CommandLine& command_line) {
  // Settings and help both map to an empty string, so tests expecting an error search for a phrase
  // or for non-empty text.
  const auto* error = std::get_if<core::UsageError>(&command_line);
  return error ? error->message : "";
}

TEST(CommandLine, DefaultsAreLoopbackADayAndTheDataFolder) {
  // std::get throws if parsing produced an error or help instead, which fails the test.
  const auto settings = std::get<core::Settings>(parse({}));
  EXPECT_EQ(settings.host, "127.0.0.1");
  EXPECT_EQ(settings.port, 8787);
  EXPECT_EQ(settings.token_lifetime, 24h);
  EXPECT_EQ(settings.hash_cost, core::HashCost::interactive);
  EXPECT_EQ(settings.database, "/home/ann/.local/share/tolvex-accounts/accounts.db");

  // With a data folder set, the database goes directly under it, without the .local/share segment
  // used under the home folder.
  EXPECT_EQ(std::get<core::Settings>(parse({}, {"/data", "/home/ann"})).database, "/data/tolvex-accounts/accounts.db");
  // A relative XDG_DATA_HOME is invalid by the XDG rules and falls back to HOME.
  EXPECT_EQ(std::get<core::Settings>(parse({}, {"data", "/home/ann"})).database,
            "/home/ann/.local/share/tolvex-accounts/accounts.db");
  // With neither folder known there is no default database path, so the error has to name the
  // option that supplies one.
  EXPECT_NE(usage_error(parse({}, {std::nullopt, std::nullopt})).find("--database"), std::string::npos);
}

TEST(CommandLine, OptionsOverrideDefaults) {
  const auto settings = std::get<core::Settings>(
      parse({"--listen", "[::1]:9000", "--database", "/tmp/x.db", "--token-lifetime", "15m", "--threads", "4",
             "--max-body", "4096", "--insecure-fast-hashing", "--seed-users", "1000"}));
  // The brackets around an IPv6 host are stripped from the stored host.
  EXPECT_EQ(settings.host, "::1");
  EXPECT_EQ(settings.port, 9000);
  EXPECT_EQ(settings.database, "/tmp/x.db");
  EXPECT_EQ(settings.token_lifetime, 15min);
  EXPECT_EQ(settings.threads, 4u);
  EXPECT_EQ(settings.max_body_bytes, 4096u);
  EXPECT_EQ(settings.hash_cost, core::HashCost::minimum);
  EXPECT_EQ(settings.seed_users, 1000u);
  EXPECT_TRUE(std::holds_alternative<core::ShowHelp>(parse({"--help"})));
}

TEST(CommandLine, RefusesNonLoopbackUnlessAskedTo) {
  // Binding to all interfaces is refused unless remote access is asked for.
  const auto error = usage_error(parse({"--listen", "0.0.0.0:8787"}));
  EXPECT_NE(error.find("plain HTTP"), std::string::npos);
  EXPECT_NE(usage_error(parse({"--listen", "192.168.1.5:80"})), "");
  // With --allow-remote the same address is accepted and the host is kept as given.
  const auto settings = std::get<core::Settings>(parse({"--listen", "0.0.0.0:8787", "--allow-remote"}));
  EXPECT_EQ(settings.host, "0.0.0.0");
}

TEST(CommandLine, BadValuesAreNamed) {
  struct Case {
    std::vector<std::string_view> args;
    const char* mentions;
  };
  // Each case pairs an argument list with a phrase its error must contain: 70000 is above the
  // largest port, 65535; an unbracketed IPv6 host is refused; and w is not an accepted unit.
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--listen"}, "needs a value"},
      {{"--listen", "8787"}, "HOST:PORT"},
      {{"--listen", "127.0.0.1:70000"}, "HOST:PORT"},
      {{"--listen", "::1:8787"}, "HOST:PORT"},
      {{"--token-lifetime", "0"}, "duration"},
      {{"--token-lifetime", "-5m"}, "duration"},
      {{"--token-lifetime", "400d"}, "at most 365d"},
      {{"--token-lifetime", "1w"}, "duration"},
      {{"--threads", "0"}, "1 to 256"},
      {{"--max-body", "10"}, "1024"},
      {{"--database", ""}, "file path"},
  };
  for (const auto& c : cases) {
    // The first argument is added to the failure message to identify the case.
    EXPECT_NE(usage_error(parse(c.args)).find(c.mentions), std::string::npos) << c.args.front();
  }
}

TEST(CommandLine, DurationsAndAddresses) {
  // A bare number counts as seconds, and d means 24 hours, so 7d equals 168h.
  EXPECT_EQ(core::parse_duration("90"), 90s);
  EXPECT_EQ(core::parse_duration("500ms"), 500ms);
  EXPECT_EQ(core::parse_duration("30s"), 30s);
  EXPECT_EQ(core::parse_duration("5m"), 5min);
  EXPECT_EQ(core::parse_duration("24h"), 24h);
  EXPECT_EQ(core::parse_duration("7d"), 168h);
  EXPECT_FALSE(core::parse_duration("m").has_value());
  // A count too large to represent yields nothing.
  EXPECT_FALSE(core::parse_duration("99999999999999999d").has_value());

  for (const char* host : {"127.0.0.1", "127.8.9.10", "::1", "localhost"})
    EXPECT_TRUE(core::is_loopback_host(host)) << host;
  for (const char* host : {"0.0.0.0", "::", "10.0.0.1", "example.org", "128.0.0.1"}) {
    EXPECT_FALSE(core::is_loopback_host(host)) << host;
  }
  // The address parser accepts port 0.
  const auto v6 = core::parse_listen_address("[::1]:0");
  ASSERT_TRUE(v6.has_value());
  EXPECT_EQ(v6->host, "::1");
  EXPECT_EQ(v6->port, 0);
}

TEST(CommandLine, HelpListsEverySetting) {
  // The help must mention each option, plus the default listen address, the data-folder variable
  // and the default lifetime.
  const auto help = core::help_text();
  for (const char* option : {"--listen", "--database", "--token-lifetime", "--threads", "--max-body", "--allow-remote",
                             "--insecure-fast-hashing", "--seed-users", "127.0.0.1:8787", "XDG_DATA_HOME", "24h"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
