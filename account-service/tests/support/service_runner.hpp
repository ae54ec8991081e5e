#pragma once

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace tolvex::testing {

inline constexpr const char* client_origin = "tolvex://localhost";

struct ServiceOptions {
  std::vector<std::string> extra_args = {};
  bool fast_hashing = true;
  // A database shared with an earlier run; by default each run gets its own.
  std::optional<std::filesystem::path> database = std::nullopt;
};

// One tolvex-accounts process on a free loopback port.
class RunningService {
 public:
  explicit RunningService(ServiceOptions options = {});

  std::uint16_t port() const { return port_; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api"; }
  const std::filesystem::path& database() const { return database_; }
  std::string log() const { return read_file(dir_.path() / "service.log"); }
  ChildProcess& process() { return *process_; }

 private:
  TempDir dir_;
  std::filesystem::path database_;
  std::unique_ptr<ChildProcess> process_;
  std::uint16_t port_ = 0;
};

struct Reply {
  int status = 0;
  httplib::Headers headers;
  std::string body;
  nlohmann::json json;  // discarded when the body is not JSON

  std::size_t header_count(const std::string& name) const { return headers.count(name); }
  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

struct Call {
  std::string method;
  std::string path;  // below /api, e.g. "/users.php"
  std::optional<std::string> body = std::nullopt;
  std::optional<std::string> authorization = std::nullopt;
  httplib::Headers extra_headers = {};
};

// Sends like the desktop client: its origin and Accept header, JSON content type on bodies.
Reply send(std::uint16_t port, const Call& call);

std::string bearer(const std::string& token);

}  // namespace tolvex::testing
