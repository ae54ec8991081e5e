/*
 * Starts the account service: reads settings from the command line and environment, opens the
 * store, optionally seeds accounts, then binds the HTTP server and serves until SIGINT or SIGTERM.
 * The shutdown signals are blocked in every thread and collected by one waiter thread that calls
 * stop(), so serve() returns normally and the process exits through run().
 */
#include <signal.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "account_service.hpp"
#include "core/settings.hpp"
#include "crypto.hpp"
#include "http_server.hpp"
#include "store.hpp"

namespace {

using namespace tolvex::accounts;

// Status 1 is for runtime failures, 2 for command-line mistakes.
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

// An unset variable gives nullopt, so the parser can tell it apart from one set to an empty value.
std::optional<std::string> environment_value(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

sigset_t shutdown_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

std::string url_host(const std::string& host) {
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

int run(const core::Settings& settings) {
  // sodium_init returns 1 when the library is already initialised, so only a negative result is a
  // failure.
  if (sodium_init() < 0) {
    std::fputs("tolvex-accounts: libsodium failed to initialise\n", stderr);
    return exit_failure;
  }
  const auto store = Store::open(settings.database, settings.threads);
  const PasswordHasher hasher(settings.hash_cost);
  if (settings.seed_users > 0) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The random password is hashed once and every seeded account shares that hash, so seeding
    // many accounts costs a single hash.
    store->seed_users(settings.seed_users, hasher.hash(random_password()),
                      std::chrono::duration_cast<std::chrono::seconds>(now).count());
    std::fprintf(stderr, "tolvex-accounts: seeded %zu accounts\n", settings.seed_users);
  }
  const AccountService service(*store, hasher, settings.token_lifetime);

  // Block the shutdown signals before any thread exists so every thread inherits the
  // mask, and take them on one thread that can call stop() safely.
  const auto signals = shutdown_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  HttpServer server(service, settings);
  const auto port = server.bind(settings.host, settings.port);
  if (!port) {
    std::fprintf(stderr, "tolvex-accounts: cannot listen on %s:%u (is another service using it?)\n",
                 settings.host.c_str(), static_cast<unsigned>(settings.port));
    return exit_failure;
  }
  // The 200 ms timeout lets the loop notice the jthread's stop request; declared after server,
  // this thread is stopped and joined before server is destroyed, so the captured reference stays
  // valid.
  std::jthread signal_waiter([&server, signals](std::stop_token stop) {
    const timespec tick{0, 200'000'000};
    while (!stop.stop_requested()) {
      if (sigtimedwait(&signals, nullptr, &tick) > 0) {
        server.stop();
        return;
      }
    }
  });
  std::printf("tolvex-accounts listening on http://%s:%u/api\n", url_host(settings.host).c_str(),
              static_cast<unsigned>(*port));
  // Flushed so a reader on a pipe sees the address before serve() blocks.
  std::fflush(stdout);
  return server.serve() ? EXIT_SUCCESS : exit_failure;
}

}  // namespace

int main(int argc, char** argv) {
  // A client that hangs up mid-answer must not kill the process.
  signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto command_line =
      core::parse_command_line(args, {environment_value("XDG_DATA_HOME"), environment_value("HOME")});
  if (std::holds_alternative<core::ShowHelp>(command_line)) {
    std::fputs(core::help_text().c_str(), stdout);
    return EXIT_SUCCESS;
  }
  if (const auto* usage = std::get_if<core::UsageError>(&command_line)) {
    std::fprintf(stderr, "tolvex-accounts: %s\n", usage->message.c_str());
    return exit_usage;
  }
  try {
    return run(std::get<core::Settings>(command_line));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tolvex-accounts: %s\n", error.what());
    return exit_failure;
  }
}
