#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bundle.hpp"

namespace tolvex::core {

struct AssetResponse {
  int status;
  std::string reason;
  // Lower-case names, in the order they are sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;

  std::string_view header(std::string_view name) const;
};

// Receives each diagnostic line (ending in "\n") the handler writes.
using DiagnosticSink = std::function<void(std::string_view)>;

// Answers one request of the web view to the app-local origin from the bundle. Nothing when
// not even the page is available, in which case the engine sees a failed load.
std::optional<AssetResponse> answer_asset_request(std::string_view url, const Bundle& bundle, std::string_view origin,
                                                  const DiagnosticSink& diagnostics);

// The path of the request after the origin, decoded, without its leading "/"; "index.html"
// for the origin's root.
std::string requested_path(std::string_view url, std::string_view origin);

}  // namespace tolvex::core
