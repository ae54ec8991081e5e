// Checks the front end that the build embedded, whatever its content hashes are.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/asset_handler.hpp"
#include "core/bundle.hpp"
#include "core/host_config.hpp"
#include "core/window_icon.hpp"

namespace {

using namespace tolvex::core;

// Sends an app_origin URL for path through answer_asset_request against the embedded bundle and
// returns the body as a string. When type is given, it also stores the content-type header. A
// missing response gives an empty string and leaves type unchanged.
std::string serve(const std::string& path, std::string* type = nullptr) {
  const auto response = answer_asset_request(std::string(app_origin) + path, embedded_bundle(), app_origin, {});
  if (!response) return {};
  if (type) *type = std::string(response->header("content-type"));
  return {response->body.begin(), response->body.end()};
}

TEST(EmbeddedBundle, ThePageRefersToTheEmbeddedScriptAndStylesheet) {
  std::string type;
  const std::string page = serve("/", &type);
  EXPECT_EQ(type, "text/html");
  EXPECT_NE(page.find("<title>Tolvex</title>"), std::string::npos);
  EXPECT_NE(page.find("<div id=\"root\"></div>"), std::string::npos);

  // The captured groups give the hashed asset paths, so the test needs no knowledge of the hashes.
  std::smatch script;
  ASSERT_TRUE(std::regex_search(
      page, script, std::regex(R"re(<script type="module" crossorigin src="(/assets/index-[^"]+\.js)")re")));
  std::smatch style;
  ASSERT_TRUE(std::regex_search(
      page, style, std::regex(R"re(<link rel="stylesheet" crossorigin href="(/assets/index-[^"]+\.css)")re")));

  serve(script[1], &type);
  EXPECT_EQ(type, "text/javascript");
  // A script body that differs from the page shows the script path resolved to its own entry.
  EXPECT_NE(serve(script[1]), page);
  serve(style[1], &type);
  EXPECT_EQ(type, "text/css");
  EXPECT_EQ(embedded_script_hashes().size(), 1u);
}

TEST(EmbeddedBundle, HoldsOnlyThePageScriptAndStylesheet) {
  EXPECT_EQ(embedded_bundle().entries().size(), 3u);
}

TEST(WindowIcon, IsAnOpaqueCentreOnA32PixelImage) {
  EXPECT_EQ(window_icon_rgba.size(), 4096u);
  // (16, 16) in a row-major 32-pixel-wide RGBA image starts at (16·32+16)·4 = 2112; offset +3 is
  // its alpha byte. The total 4096 is 32·32·4.
  const std::size_t centre = (16 * 32 + 16) * 4;
  EXPECT_EQ(window_icon_rgba[centre + 3], 255);
}

}  // namespace
