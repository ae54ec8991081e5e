#include "core/scopes.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tolvex::core;

struct ScopeCase {
  std::string_view target;
  bool allowed;
};

TEST(OpenScope, MatchesTheAnchoredCaseSensitivePatternWithUnicodeWords) {
  const OpenScope scope;
  const ScopeCase cases[] = {
      {"https://ab", true},
      {"http://example.org/path?q=1", true},
      {"mailto:someone@example.org", true},
      {"tel:+49301234", false},  // "+" is no word character
      {"tel:0301234", true},
      {"https://ωmega.example", true},  // Unicode word character
      {"https://日本.example", true},
      {"https://a", false},  // one word character and nothing after it
      {"mailto:a", false},
      {"HTTPS://example.org", false},
      {"Mailto:x@example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"javascript://https://example.org", false},
      {" https://example.org", false},
      {"https://-example.org", false},
      {"https://", false},
      {"", false},
      {"https://ab\xff", false},  // not UTF-8
  };
  for (const auto& [target, allowed] : cases) EXPECT_EQ(scope.allows(target), allowed) << target;
}

TEST(HttpScope, AllowsOnlyLoopbackHttpAndTheServiceHostOverHttpsAtDefaultPorts) {
  const HttpScope scope = HttpScope::configured("https://api.host/api");
  EXPECT_EQ(scope.patterns(), (std::vector<std::string>{"http://127.0.0.1/**", "https://api.host/**"}));
  const ScopeCase cases[] = {
      {"https://api.host/api/login.php", true},
      {"https://api.host", true},
      {"https://api.host/", true},
      {"https://api.host:443/users.php", true},
      {"HTTPS://API.HOST/users.php", true},
      {"https://%61pi.host/", true},  // the same host, percent-encoded
      {"https://user:secret@api.host/", true},
      {"https://api.host/a/../../b", true},
      {"http://127.0.0.1/", true},
      {"http://127.0.0.1:80/x", true},
      {"HTTP://127.0.0.1/x", true},
      {"http://127.1/", true},  // a shorthand of the same address
      {"http://api.host/", false},
      {"https://api.host:8443/", false},
      {"https://api.host:444/", false},
      {"http://127.0.0.1:8080/", false},
      {"https://127.0.0.1/", false},
      {"http://localhost/", false},
      {"http://[::1]/", false},
      {"https://api.host@evil.example/", false},
      {"https://api.host:443@evil.example/", false},
      {"https://api.host\\@evil.example/", false},
      {"https:\\\\api.host\\", false},
      {"https://api.host./", false},
      {"https://api.host.evil.example/", false},
      {"https://evil.example/https://api.host/", false},
      {"https://evil.example/?https://api.host/", false},
      {"https://evil.example#https://api.host/", false},
      {"ftp://api.host/", false},
      {"//api.host/", false},
      {"/api/login.php", false},
      {"", false},
      {std::string_view("https://api.host\0.evil/", 23), false},
  };
  for (const auto& [url, allowed] : cases) {
    const auto parsed = parse_http_url(url);
    EXPECT_EQ(parsed && scope.allows(*parsed), allowed) << url;
  }
}

TEST(HttpScope, NormalisesTheUrlItMatches) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"HTTPS://API.Host:443", "https://api.host/"},
      {"http://u:p@127.0.0.1:80/a/./b/../c?x=1#frag", "http://127.0.0.1/a/c?x=1"},
      {"https://api.host:8443/x", "https://api.host:8443/x"},
  };
  for (const auto& [url, normalised] : cases) EXPECT_EQ(parse_http_url(url)->normalised, normalised) << url;
}

TEST(HttpScope, DerivesTheHttpsHostFromTheServiceUrl) {
  EXPECT_EQ(HttpScope::configured("http://127.0.0.1:8787/api").patterns().back(), "https://127.0.0.1/**");
  EXPECT_EQ(HttpScope::configured("https://Accounts.Example.COM:8443/v1").patterns().back(),
            "https://accounts.example.com/**");
}

TEST(Glob, DoubleStarCrossesSlashesSingleDoesNot) {
  struct Case {
    std::string_view pattern, text;
    bool matches;
  };
  const Case cases[] = {
      {"https://h/**", "https://h/", true},       {"https://h/**", "https://h/a/b?c", true},
      {"https://h/**", "https://h.evil/", false}, {"https://h/*", "https://h/a", true},
      {"https://h/*", "https://h/a/b", false},    {"https://h/?", "https://h/a", true},
      {"https://h/?", "https://h//", false},      {"https://[::1]/**", "https://[::1]/", true},
      {"https://[::1]/**", "https://:/", false},
  };
  for (const auto& [pattern, text, matches] : cases)
    EXPECT_EQ(glob_matches(pattern, text), matches) << pattern << " " << text;
}

TEST(OpenWith, KnowsTheListedProgramsWithoutRegardToCase) {
  using Argv = std::vector<std::string>;
  EXPECT_EQ(open_with_command("FIREFOX", "https://x.y"), (Argv{"firefox", "https://x.y"}));
  EXPECT_EQ(open_with_command("Google Chrome", "https://x.y"), (Argv{"google-chrome", "https://x.y"}));
  EXPECT_EQ(open_with_command("gio", "mailto:a@b"), (Argv{"gio", "open", "mailto:a@b"}));
  EXPECT_EQ(open_with_command("Start", "tel:1"), (Argv{"xdg-open", "tel:1"}));
  for (const std::string_view name :
       {"open", "xdg-open", "gnome-open", "kde-open", "wslview", "chrome", "chromium", "safari"}) {
    EXPECT_TRUE(open_with_command(name, "https://x.y")) << name;
  }
  for (const std::string_view name : {"sh", "bash -c", "firefox ", "", "/usr/bin/firefox", "googlechrome"}) {
    EXPECT_FALSE(open_with_command(name, "https://x.y")) << name;
  }
}

}  // namespace
