#pragma once

#include <optional>
#include <string>

#include "core/host_config.hpp"

namespace tolvex::gtk {

struct HostOptions {
  // Lets WebKitWebDriver drive the view. Only the test build of the host sets it.
  bool allow_automation = false;
};

// Opens the configured window with its web view and runs the event loop until the window is
// closed. Returns the reason when the window or the web view cannot be created.
std::optional<std::string> run_host(const core::HostConfig& config, const HostOptions& options);

}  // namespace tolvex::gtk
