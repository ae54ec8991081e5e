/*
 * Decides which URLs and targets a page may reach. parse_http_url parses with curl's URL API into
 * a handle plus a normalised text (lower-case scheme and host, a port only when not the default,
 * path defaulting to "/", then any query), and HttpScope matches that text against glob patterns
 * through glob_matches. OpenScope compiles a PCRE2 pattern once and matches targets against it.
 * open_with_command maps a program name onto a fixed argv.
 */
#include "core/scopes.hpp"

// Must come before pcre2.h to select its 8-bit API.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tolvex::core {
namespace {

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
  return lower;
}

// Copies one part out of curl and frees curl's string; nullopt when curl has no such part.
std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, flags) != CURLUE_OK) return std::nullopt;
  const CurlTextPtr text(raw);
  return std::string(text.get());
}

}  // namespace

struct OpenScope::Compiled {
  std::unique_ptr<pcre2_code, CodeFree> code;
};

// Compiled with UTF and UCP; a pattern that fails to compile throws, so an OpenScope always holds
// a code.
OpenScope::OpenScope(std::string_view pattern) : pattern_(pattern), compiled_(std::make_unique<Compiled>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled_->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(),
                                      PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr));
  if (!compiled_->code) throw std::invalid_argument("the open scope pattern does not compile");
}

OpenScope::~OpenScope() = default;
OpenScope::OpenScope(OpenScope&&) noexcept = default;
OpenScope& OpenScope::operator=(OpenScope&&) noexcept = default;

bool OpenScope::allows(std::string_view target) const {
  const std::unique_ptr<pcre2_match_data, MatchDataFree> data(
      pcre2_match_data_create_from_pattern(compiled_->code.get(), nullptr));
  if (!data) return false;
  // Invalid UTF-8 makes pcre2_match fail, which counts as no match.
  return pcre2_match(compiled_->code.get(), reinterpret_cast<PCRE2_SPTR>(target.data()), target.size(), 0, 0,
                     data.get(), nullptr) >= 0;
}

std::optional<ParsedUrl> parse_http_url(std::string_view url) {
  CurlUrlPtr handle(curl_url());
  if (!handle) return std::nullopt;
  // curl reads a C string: an embedded NUL would cut the URL short after the scope check.
  if (url.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string text(url);
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;

  const auto scheme = url_part(handle.get(), CURLUPART_SCHEME);
  const auto host = url_part(handle.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  const std::string lower_scheme = ascii_lower(*scheme);
  if (lower_scheme != "http" && lower_scheme != "https") return std::nullopt;

  std::string normalised = lower_scheme + "://" + ascii_lower(*host);
  if (const auto port = url_part(handle.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT)) normalised += ":" + *port;
  const auto path = url_part(handle.get(), CURLUPART_PATH);
  normalised += (path && !path->empty()) ? *path : "/";
  if (const auto query = url_part(handle.get(), CURLUPART_QUERY)) normalised += "?" + *query;
  return ParsedUrl{std::move(handle), std::move(normalised)};
}

bool glob_matches(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.starts_with("**")) {
    for (std::size_t skip = 0; skip <= text.size(); ++skip) {
      if (glob_matches(pattern.substr(2), text.substr(skip))) return true;
    }
    return false;
  }
  if (pattern.front() == '*') {
    for (std::size_t skip = 0; skip <= text.size(); ++skip) {
      if (glob_matches(pattern.substr(1), text.substr(skip))) return true;
      // A single '*' may swallow characters up to a '/' but never the '/' itself.
      if (skip < text.size() && text[skip] == '/') return false;
    }
    return false;
  }
  if (text.empty()) return false;
  if (pattern.front() == '?' ? text.front() == '/' : pattern.front() != text.front()) return false;
  return glob_matches(pattern.substr(1), text.substr(1));
}

// Loopback over plain http on the default port, plus https to the API base URL's host on the
// default port, any path. The scheme of the base URL is not kept: its host is always allowed over
// https only.
HttpScope HttpScope::configured(std::string_view api_base_url) {
  std::vector<std::string> patterns{"http://127.0.0.1/**"};
  if (const auto service = parse_http_url(api_base_url)) {
    if (const auto host = url_part(service->handle.get(), CURLUPART_HOST)) {
      patterns.push_back("https://" + ascii_lower(*host) + "/**");
    }
  }
  return HttpScope(std::move(patterns));
}

bool HttpScope::allows(const ParsedUrl& url) const {
  return std::ranges::any_of(patterns_,
                             [&](const std::string& pattern) { return glob_matches(pattern, url.normalised); });
}

// Looks the lower-cased name up in a fixed table; unknown names give nullopt. The fixed argument,
// if any, goes before the target: "Chrome" gives {"google-chrome", target}, "gio" gives {"gio",
// "open", target}.
std::optional<std::vector<std::string>> open_with_command(std::string_view program, std::string_view target) {
  struct Known {
    std::string_view name;
    std::array<std::string_view, 2> argv;  // the program and an optional fixed argument
  };
  // Names that stand for an "open with the default handler" on other systems run xdg-open here.
  static constexpr std::array<Known, 12> known{{
      {"open", {"xdg-open", ""}},
      {"start", {"xdg-open", ""}},
      {"xdg-open", {"xdg-open", ""}},
      {"gio", {"gio", "open"}},
      {"gnome-open", {"gnome-open", ""}},
      {"kde-open", {"kde-open", ""}},
      {"wslview", {"wslview", ""}},
      {"firefox", {"firefox", ""}},
      {"chrome", {"google-chrome", ""}},
      {"google chrome", {"google-chrome", ""}},
      {"chromium", {"chromium", ""}},
      {"safari", {"safari", ""}},
  }};
  const std::string name = ascii_lower(program);
  const auto found = std::ranges::find(known, name, &Known::name);
  if (found == known.end()) return std::nullopt;
  std::vector<std::string> argv;
  for (const auto part : found->argv) {
    if (!part.empty()) argv.emplace_back(part);
  }
  argv.emplace_back(target);
  return argv;
}

}  // namespace tolvex::core
