#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace tolvex::accounts::core {

struct RequestLogEntry {
  std::chrono::system_clock::time_point at;
  std::string_view remote_address;
  std::string_view method;
  std::string_view path;  // already percent-decoded by the server, so it may hold anything
  int status = 0;
  std::size_t body_bytes = 0;
};

// One line per request, newline included. Headers, query and bodies are left out on
// purpose: that is where tokens and passwords travel. Bytes outside printable ASCII are
// escaped so a crafted path cannot forge or split log lines.
std::string request_log_line(const RequestLogEntry& entry);

}  // namespace tolvex::accounts::core
