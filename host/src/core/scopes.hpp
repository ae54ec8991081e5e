#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/curl_handles.hpp"

namespace tolvex::core {

inline constexpr std::string_view open_scope_pattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// Which targets Shell `open` may hand to the system: a regular expression with Unicode word
// characters, tested case-sensitively.
class OpenScope {
 public:
  explicit OpenScope(std::string_view pattern = open_scope_pattern);
  ~OpenScope();
  OpenScope(OpenScope&&) noexcept;
  OpenScope& operator=(OpenScope&&) noexcept;

  bool allows(std::string_view target) const;
  std::string_view pattern() const { return pattern_; }

 private:
  struct Compiled;
  std::string pattern_;
  std::unique_ptr<Compiled> compiled_;
};

// A URL as the HTTP client will send it, with the text the scope is matched on: scheme and
// host in lower case, no user information, no default port, "/" for an empty path, no fragment.
struct ParsedUrl {
  CurlUrlPtr handle;
  std::string normalised;
};

// Nothing for anything but an absolute http or https URL.
std::optional<ParsedUrl> parse_http_url(std::string_view url);

// Glob match where "**" matches anything, "*" and "?" anything but "/" (one character for "?").
bool glob_matches(std::string_view pattern, std::string_view text);

class HttpScope {
 public:
  explicit HttpScope(std::vector<std::string> patterns) : patterns_(std::move(patterns)) {}

  // The configured scope: plain http to the loopback address, https to the host of the
  // account service, both at their default ports.
  static HttpScope configured(std::string_view api_base_url);

  bool allows(const ParsedUrl& url) const;
  const std::vector<std::string>& patterns() const { return patterns_; }

 private:
  std::vector<std::string> patterns_;
};

// The program Shell `open` runs for a `with` name, as an argument vector ending in `target`.
// Nothing for a name outside the known list.
std::optional<std::vector<std::string>> open_with_command(std::string_view program, std::string_view target);

}  // namespace tolvex::core
