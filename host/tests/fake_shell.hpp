/*
 * Implements core::HostShell for tests by recording requests instead of acting on them.
 * window_property answers only for the label "main". open_external appends the target and program
 * to opened, then calls done at once with open_failure. deliver appends to delivered, and
 * run_on_main runs the task on the calling thread before returning. Tests set open_failure before
 * a call and inspect the public vectors afterwards.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/dispatcher.hpp"

namespace tolvex::test {

// A window shell with one window, "main", that records what the dispatcher asks of it.
class FakeShell : public core::HostShell {
 public:
  std::string shell_version() const override { return "2.50.6"; }

  std::optional<core::Json> window_property(std::string_view label, std::string_view getter) override {
    if (label != "main") return std::nullopt;
    // Echoing label and getter back lets a test see exactly which property the dispatcher asked
    // for.
    return core::Json{{"label", label}, {"getter", getter}};
  }

  void open_external(const std::string& target, const std::optional<std::vector<std::string>>& program,
                     std::function<void(std::optional<std::string>)> done) override {
    opened.push_back({target, program});
    // done runs before open_external returns, with whatever open_failure holds at that moment.
    done(open_failure);
  }

  void deliver(const core::EventDelivery& delivery) override { delivered.push_back(delivery); }
  void run_on_main(std::function<void()> task) override { task(); }

  struct Opened {
    std::string target;
    std::optional<std::vector<std::string>> program;
  };
  std::vector<Opened> opened;
  std::vector<core::EventDelivery> delivered;
  std::optional<std::string> open_failure;
};

}  // namespace tolvex::test
