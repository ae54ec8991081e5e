/*
 * Tests answer_asset_request against a bundle built in the test: which file each URL resolves to,
 * the content type given, and when the one-line fallback diagnostic is written. The request helper
 * checks once, for every served response, that it is a 200 with exactly two headers. Further tests
 * cover repairing invalid UTF-8, the case where there is no page, malformed URLs, and the two
 * helpers requested_path and normalize_key, which turn a URL into a bundle key.
 */
#include "core/asset_handler.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bundle_fixture.hpp"
#include "core/host_config.hpp"

namespace {

using tolvex::core::answer_asset_request;
using tolvex::core::app_origin;
using Files = std::map<std::string, std::string>;

const std::string page = "<!doctype html>\n<html lang=\"en\"><head><title>Tolvex</title></head></html>\n";
const std::string script = "(function(){console.log('app')})();\n";
const std::string stylesheet = "body{margin:0}\n";
const std::string about_page = "<p>about</p>\n";
const std::string docs_index = "<!DOCTYPE html><p>docs</p>\n";

// Built on first use and shared by every case. broken.js is stored with a damaged stream, and
// /data has no extension.
const tolvex::test::BundleFixture& fixture() {
  static const tolvex::test::BundleFixture f(
      {
          {"/index.html", page},
          {"/assets/index-uCOPYeWP.js", script},
          {"/assets/index-DawyFOS7.css", stylesheet},
          {"/about.html", about_page},
          {"/docs/index.html", docs_index},
          {"/broken.js", script},
          {"/data", "plain"},
      },
      {"/broken.js"});
  return f;
}

struct Served {
  std::string body;
  std::string content_type;
  std::vector<std::string> diagnostics;
};

// Gathers each diagnostic line through the callback. A missing response returns nothing before any
// header check, so tests can assert that there is none.
std::optional<Served> request(const std::string& url, const tolvex::core::Bundle& bundle = fixture().bundle()) {
  std::vector<std::string> lines;
  const auto response =
      answer_asset_request(url, bundle, app_origin, [&](std::string_view line) { lines.emplace_back(line); });
  if (!response) return std::nullopt;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->reason, "OK");
  EXPECT_EQ(response->header("access-control-allow-origin"), "tolvex://localhost");
  // Exactly two headers: the allow-origin header checked above and the content type read below.
  EXPECT_EQ(response->headers.size(), 2u);
  return Served{std::string(response->body.begin(), response->body.end()),
                std::string(response->header("content-type")), lines};
}

struct Case {
  std::string url;
  std::string body;
  std::string content_type;
  bool falls_back;  // whether the ".html" diagnostic line is written
};

class AnswerRequest : public ::testing::TestWithParam<Case> {};

TEST_P(AnswerRequest, ServesTheExpectedFile) {
  const Case& c = GetParam();
  const auto served = request(c.url);
  ASSERT_TRUE(served) << c.url;
  EXPECT_EQ(served->body, c.body) << c.url;
  EXPECT_EQ(served->content_type, c.content_type) << c.url;
  EXPECT_EQ(served->diagnostics.size(), c.falls_back ? 1u : 0u) << c.url;
}

// The script path shared by the cases that add a query, a fragment or odd separators to it.
const std::string js = "/assets/index-uCOPYeWP.js";

// Each case gives a URL with its expected body and type; falls_back expects exactly one diagnostic
// line, as for /login, where nothing matches and the page is served after login.html is tried.
// URLs from another origin or in another case get the page with no line, and /data is served
// as-is, typed text/html.
INSTANTIATE_TEST_SUITE_P(BundleLookups, AnswerRequest,
                         ::testing::Values(
                             // The start URL and the origin's root serve the page, recognised by its doctype.
                             Case{"tolvex://localhost", page, "text/html", false},
                             Case{"tolvex://localhost/", page, "text/html", false},
                             Case{"tolvex://localhost/index.html", page, "text/html", false},
                             // Client routes fall back to the page after the diagnostic line.
                             Case{"tolvex://localhost/login", page, "text/html", true},
                             Case{"tolvex://localhost/manage-users", page, "text/html", true},
                             Case{"tolvex://localhost/dashboard?tab=1#top", page, "text/html", true},
                             // "/index" is found through the ".html" candidate.
                             Case{"tolvex://localhost/index", page, "text/html", true},
                             Case{"tolvex://localhost/about", about_page, "text/html", true},
                             Case{"tolvex://localhost/docs", docs_index, "text/html", true},
                             // The script with a query, a fragment, a trailing slash, backslashes or doubled slashes.
                             Case{"tolvex://localhost" + js, script, "text/javascript", false},
                             Case{"tolvex://localhost" + js + "?v=2", script, "text/javascript", false},
                             Case{"tolvex://localhost" + js + "#x", script, "text/javascript", false},
                             Case{"tolvex://localhost" + js + "/", script, "text/javascript", false},
                             Case{"tolvex://localhost/assets\\index-uCOPYeWP.js", script, "text/javascript", false},
                             Case{"tolvex://localhost//assets//./index-uCOPYeWP.js", script, "text/javascript", false},
                             // Percent-decoding happens before the lookup.
                             Case{"tolvex://localhost/assets/index-D%61wyFOS7.css", stylesheet, "text/css", false},
                             Case{"tolvex://localhost/assets%2Findex-DawyFOS7.css", stylesheet, "text/css", false},
                             // An unknown script is the page, typed by its bytes before its extension.
                             Case{"tolvex://localhost/assets/index-missing.js", page, "text/html", true},
                             // A requested ".svg" skips the signature check.
                             Case{"tolvex://localhost/vite.svg", page, "image/svg+xml", true},
                             // A damaged stream counts as absent and the chain goes on.
                             Case{"tolvex://localhost/broken.js", page, "text/html", true},
                             // No extension: the whole path is looked up in the table, which falls back to HTML.
                             Case{"tolvex://localhost/data", "plain", "text/html", false},
                             // ".." stays unresolved and names nothing.
                             Case{"tolvex://localhost/assets/../index.html", page, "text/html", true},
                             // Another origin or scheme has no path, so it gets the page.
                             Case{"https://example.org/assets/index-uCOPYeWP.js", page, "text/html", false},
                             Case{"TOLVEX://LOCALHOST/assets/index-uCOPYeWP.js", page, "text/html", false}));

// The trailing slash is dropped before the name enters the message, so /login/ reports login and
// login.html.
TEST(AnswerRequest, WritesTheExactFallbackDiagnostic) {
  const auto served = request("tolvex://localhost/login/");
  ASSERT_TRUE(served);
  ASSERT_EQ(served->diagnostics.size(), 1u);
  EXPECT_EQ(served->diagnostics[0], "Asset `login` not found; fallback to login.html\n");
}

// Only the HTML body has its invalid byte replaced. raw.bin keeps both bytes and, with no
// signature and a .bin extension, is typed application/octet-stream.
TEST(AnswerRequest, RepairsInvalidUtf8InHtmlOnly) {
  const tolvex::test::BundleFixture bad(Files{{"/index.html", "<html>\xff</html>"}, {"/raw.bin", "\xff\xfe"}});
  const auto html = request("tolvex://localhost/", bad.bundle());
  ASSERT_TRUE(html);
  EXPECT_EQ(html->body, "<html>\xEF\xBF\xBD</html>");
  const auto raw = request("tolvex://localhost/raw.bin", bad.bundle());
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->body, "\xff\xfe");
  EXPECT_EQ(raw->content_type, "application/octet-stream");
}

// With no index page, or with one whose stream is damaged, there is nothing to fall back to, and
// the handler gives no response at all.
TEST(AnswerRequest, GivesNoResponseWithoutAPage) {
  const tolvex::test::BundleFixture empty(Files{{"/app.js", script}});
  EXPECT_FALSE(request("tolvex://localhost/", empty.bundle()));
  const tolvex::test::BundleFixture damaged(Files{{"/index.html", page}}, {"/index.html"});
  EXPECT_FALSE(request("tolvex://localhost/", damaged.bundle()));
}

// Malformed escapes, invalid encoded bytes, an escaped authority, encoded and backslash dot-dot
// paths, a 100000-character path, a lone NUL and an empty string each still get the page. Failure
// messages print only the first 60 characters of the URL.
TEST(AnswerRequest, SurvivesHostileUrls) {
  const std::vector<std::string> urls{
      "tolvex://localhost/%",
      "tolvex://localhost/%zz%4",
      "tolvex://localhost/%ff%fe%80",
      "tolvex://localhost%C3%A9",
      "tolvex://localhost/..%2F..%2Fetc%2Fpasswd",
      "tolvex://localhost/\\\\..\\..",
      "tolvex://localhost/" + std::string(100000, 'a'),
      std::string(1, '\0'),
      "",
  };
  for (const auto& url : urls) {
    const auto served = request(url);
    ASSERT_TRUE(served) << url.substr(0, 60);
    EXPECT_EQ(served->body, page) << url.substr(0, 60);
  }
}

// requested_path removes the origin, the query and one trailing slash, then percent-decodes. The
// bare origin maps to index.html, and a lone encoded byte that is not valid UTF-8 comes back
// replaced.
TEST(RequestedPath, DecodesAndStripsTheOrigin) {
  using tolvex::core::requested_path;
  EXPECT_EQ(requested_path("tolvex://localhost", app_origin), "index.html");
  EXPECT_EQ(requested_path("tolvex://localhost/?x", app_origin), "index.html");
  EXPECT_EQ(requested_path("tolvex://localhost/a%20b/", app_origin), "a b");
  EXPECT_EQ(requested_path("tolvex://localhost/%C3%A9", app_origin), "\xC3\xA9");
  EXPECT_EQ(requested_path("tolvex://localhost/%E9", app_origin), "\xEF\xBF\xBD");
  // Only one trailing slash goes.
  EXPECT_EQ(requested_path("tolvex://localhost/login//", app_origin), "login/");
}

// Each key comes back with a leading slash. Backslashes become slashes, empty and single-dot
// segments disappear, a trailing slash goes, and double-dot segments are kept as written, so
// a/../b never names /b.
TEST(NormalizeKey, FollowsTheSeparatorRules) {
  using tolvex::core::normalize_key;
  EXPECT_EQ(normalize_key("index.html"), "/index.html");
  EXPECT_EQ(normalize_key("assets\\index.js"), "/assets/index.js");
  EXPECT_EQ(normalize_key("//assets/./x//y/"), "/assets/x/y");
  EXPECT_EQ(normalize_key("a/../b"), "/a/../b");
  EXPECT_EQ(normalize_key(""), "/");
}

}  // namespace
