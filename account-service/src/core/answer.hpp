#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvex::accounts::core {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// What the HTTP layer hands to the request rules: only the parts they may look at.
// The views point into the server's own request object, which outlives the handling.
struct Request {
  std::string_view method;
  std::string_view path;
  std::optional<std::string_view> authorization;
  std::string_view body;
};

// A body-less answer (a preflight) leaves `body` empty; every other answer carries an
// envelope, already written out as JSON text.
struct Answer {
  int status = 200;
  std::optional<std::string> body;
  HeaderList headers;
};

// A request the rules turn down before any storage is touched.
struct Refusal {
  int status;
  std::string message;
};

}  // namespace tolvex::accounts::core
