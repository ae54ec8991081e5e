/*
 * Runs the GTK host with the loaded configuration. A failure message goes to standard error and
 * makes the process exit with status 101.
 */
#include <cstdlib>
#include <iostream>

#include "core/host_config.hpp"
#include "platform/gtk/host_window.hpp"

#ifndef TOLVEX_ALLOW_AUTOMATION
// Automation stays off unless the build defines this macro as nonzero.
#define TOLVEX_ALLOW_AUTOMATION 0
#endif

int main() {
  const auto& config = tolvex::core::host_config();
  const auto failure = tolvex::gtk::run_host(config, {.allow_automation = TOLVEX_ALLOW_AUTOMATION != 0});
  if (failure) {
    std::cerr << "error while running " << config.package.product_name
              << ": the application failed to run: " << *failure << '\n';
    return 101;
  }
  return EXIT_SUCCESS;
}
