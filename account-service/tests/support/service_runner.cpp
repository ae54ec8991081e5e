/*
 * Starts the account service as a child process for tests and talks to it over loopback HTTP. The
 * constructor builds the command line, waits for the process's first output line and reads the
 * port from it. send then addresses that port with the desktop client's headers and returns the
 * status, headers, body and any parsed JSON.
 */
#include "support/service_runner.hpp"

#include <regex>
#include <stdexcept>

namespace tolvex::testing {

RunningService::RunningService(ServiceOptions options)
    : database_(options.database.value_or(dir_.path() / "accounts.db")) {
  // Port 0 lets the system pick a free port, which is why the port has to be read back from the
  // announcement.
  std::vector<std::string> argv{TOLVEX_ACCOUNTS_BIN, "--listen", "127.0.0.1:0", "--database", database_.string(),
                                "--threads",         "8"};
  if (options.fast_hashing) argv.emplace_back("--insecure-fast-hashing");
  argv.insert(argv.end(), options.extra_args.begin(), options.extra_args.end());
  process_ = std::make_unique<ChildProcess>(argv, dir_.path() / "service.log");
  // A timeout or an early exit gives an empty line, which leads to the throw below with the
  // service log attached.
  const auto line = process_->read_line(std::chrono::seconds(10));
  static const std::regex announced(R"(^tolvex-accounts listening on http://127\.0\.0\.1:(\d+)/api$)");
  std::smatch match;
  if (!line || !std::regex_match(*line, match, announced)) {
    throw std::runtime_error("service did not announce its address; log:\n" + log());
  }
  // The capture holds only digits, so stoi parses it without error.
  port_ = static_cast<std::uint16_t>(std::stoi(match[1].str()));
}

Reply send(std::uint16_t port, const Call& call) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(std::chrono::seconds(10));
  httplib::Request request;
  request.method = call.method;
  request.path = "/api" + call.path;
  request.headers = call.extra_headers;
  // httplib::Headers is a multimap, so emplace adds a header; an extra header with the same name
  // would be sent twice.
  request.headers.emplace("Origin", client_origin);
  request.headers.emplace("Accept", "application/json, text/plain, */*");
  if (call.body) {
    request.headers.emplace("Content-Type", "application/json");
    request.body = *call.body;
  }
  if (call.authorization) request.headers.emplace("Authorization", *call.authorization);
  const auto result = client.send(request);
  // Only transport failures throw; every HTTP status, errors included, comes back in the Reply.
  if (!result) throw std::runtime_error("no answer from the service: " + httplib::to_string(result.error()));
  Reply reply{result->status, result->headers, result->body, {}};
  // With exceptions off, a body that is not JSON leaves a discarded value instead of throwing.
  reply.json = nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
  return reply;
}

std::string bearer(const std::string& token) {
  return "Bearer " + token;
}

}  // namespace tolvex::testing
