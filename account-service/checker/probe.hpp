#pragma once

#include <string>
#include <vector>

#include "http.hpp"

namespace tolvex::checker {

inline constexpr std::string_view client_origin = "tolvex://localhost";

enum class Outcome { pass, warn, fail, skip };

struct CheckResult {
  std::string name;
  Outcome outcome;
  std::string detail;
};

struct ProbeOptions {
  std::string base_url;  // without a trailing slash
  std::string origin = std::string(client_origin);
  bool write = false;
  // Makes the throwaway accounts' addresses unique to this run.
  std::string run_id;
};

// Sends what the desktop client sends, in the order a user would, and judges each answer.
std::vector<CheckResult> run_checks(HttpClient& client, const ProbeOptions& options);

std::string format_result(const CheckResult& result);
std::string format_summary(const std::vector<CheckResult>& results);
bool any_failed(const std::vector<CheckResult>& results);

}  // namespace tolvex::checker
