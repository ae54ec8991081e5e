/*
 * Reads the command line into ProbeOptions and a timeout, and stops with exit code 2 and the usage
 * text on any bad argument. It checks that BASE_URL uses http or https, strips its trailing
 * slashes and gives the run a random id. Next it sets up libcurl, runs every check through one
 * CurlClient and prints one line per result followed by the summary. The exit status is 1 when any
 * check failed; a libcurl setup failure or an exception also ends with EXIT_FAILURE.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <string_view>

#include "curl_client.hpp"
#include "probe.hpp"

namespace {

using namespace tolvex::checker;

// WARN and SKIP results never affect the exit code; only FAIL does.
constexpr int exit_failed_checks = 1;
constexpr int exit_usage = 2;

constexpr const char* usage_text =
    R"(Usage: tolvex-check-service [--write] [--origin ORIGIN] [--timeout SECONDS] BASE_URL

Checks that the account service at BASE_URL (for example https://example.org/api)
answers the way the Tolvex desktop client needs: CORS preflights on login.php,
register.php and users.php, Access-Control-Allow-Origin on every answer including
errors, 401 for requests to users.php without a valid token, and JSON envelope
bodies with nothing around them.

  --write            also register two throwaway accounts, sign in, list, edit and
                     delete them (this changes data on the service)
  --origin ORIGIN    the page origin to present (default tolvex://localhost)
  --timeout SECONDS  give up on one request after this long (default 10)
  -h, --help         show this text

Prints one line per check (PASS, WARN, FAIL or SKIP, and why), then a summary.
Exits 0 when nothing failed, 1 when a check failed, 2 on a usage error.
)";

// Returns 12 random lowercase hex digits. They make throwaway addresses and bogus tokens unique to
// this run.
std::string new_run_id() {
  std::random_device device;
  std::uniform_int_distribution<unsigned> hex_digit(0, 15);
  std::string id;
  for (int i = 0; i < 12; ++i) id += "0123456789abcdef"[hex_digit(device)];
  return id;
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "tolvex-check-service: %s\n%s", message.c_str(), usage_text);
  return exit_usage;
}

}  // namespace

int main(int argc, char** argv) {
  ProbeOptions options;
  long timeout_seconds = 10;
  // Options and BASE_URL may come in any order. -h or --help prints the help and exits as soon as
  // it is reached.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(usage_text, stdout);
      return EXIT_SUCCESS;
    }
    if (arg == "--write") {
      options.write = true;
    } else if (arg == "--origin" || arg == "--timeout") {
      // Catches a flag that is the last argument and so has no value after it.
      if (i + 1 == argc) return usage_error(std::string(arg) + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--origin") {
        options.origin = value;
      } else {
        char* end = nullptr;
        // "5s" stops at 's' and is rejected, as are "0" and "-3". An empty value parses as 0 with
        // end at the terminator, so it is rejected too.
        timeout_seconds = std::strtol(value.c_str(), &end, 10);
        if (*end != '\0' || timeout_seconds <= 0) return usage_error("--timeout needs a positive number of seconds");
      }
    } else if (arg.starts_with("-")) {
      return usage_error("unknown option " + std::string(arg));
    } else if (!options.base_url.empty()) {
      return usage_error("only one BASE_URL, please");
    } else {
      options.base_url = arg;
    }
  }
  if (options.base_url.empty()) return usage_error("BASE_URL is missing");
  if (!options.base_url.starts_with("http://") && !options.base_url.starts_with("https://")) {
    return usage_error("BASE_URL must start with http:// or https://");
  }
  while (options.base_url.ends_with('/')) options.base_url.pop_back();
  options.run_id = new_run_id();

  // Declared before the try block so the client is destroyed before global cleanup runs.
  const CurlRuntime curl;
  if (!curl.ok()) {
    std::fputs("tolvex-check-service: libcurl failed to initialise\n", stderr);
    return EXIT_FAILURE;
  }
  // Catches exceptions thrown while building the client, such as a failed curl_easy_init, and any
  // thrown by the checks.
  try {
    CurlClient client{std::chrono::seconds(timeout_seconds)};
    std::printf("Checking %s as the client at origin %s\n", options.base_url.c_str(), options.origin.c_str());
    const auto results = run_checks(client, options);
    for (const auto& result : results) std::printf("%s\n", format_result(result).c_str());
    std::printf("%s\n", format_summary(results).c_str());
    return any_failed(results) ? exit_failed_checks : EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tolvex-check-service: %s\n", error.what());
    return EXIT_FAILURE;
  }
}
