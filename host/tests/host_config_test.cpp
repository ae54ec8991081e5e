/*
 * Checks the compiled-in host configuration: the single "main" window's size limits and flags, and
 * the package name, version and last icon file. It also checks how start_url joins bundle pages to
 * app_origin while passing external URLs through unchanged. Finally it checks how
 * preferred_languages turns locale names into language tags, dropping the C locale.
 */
#include "core/host_config.hpp"

#include <gtest/gtest.h>

#include "core/engine_options.hpp"

namespace {

using namespace tolvex::core;

TEST(HostConfig, DescribesTheMainWindow) {
  const auto& config = host_config();
  ASSERT_EQ(config.windows.size(), 1u);
  const auto& window = config.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Tolvex");
  EXPECT_EQ(window.width, 800);
  EXPECT_EQ(window.height, 600);
  EXPECT_EQ(window.min_width, 400);
  EXPECT_EQ(window.min_height, 300);
  // An empty optional means the window has no maximum width.
  EXPECT_FALSE(window.max_width);
  EXPECT_TRUE(window.file_drop_enabled && window.resizable && window.maximizable && window.minimizable &&
              window.closable && window.visible && window.decorations && window.focus);
  EXPECT_FALSE(window.center || window.fullscreen || window.maximized || window.transparent || window.always_on_top ||
               window.content_protected || window.skip_taskbar);
  EXPECT_FALSE(window.theme);
  EXPECT_EQ(config.package.product_name, "Tolvex");
  EXPECT_EQ(config.package.version_text, "1.0.0");
  EXPECT_EQ(config.package.version.major, 1);
  EXPECT_EQ(config.icon_files.back(), "icons/icon.ico");
}

TEST(StartUrl, ResolvesBundlePagesAgainstTheOrigin) {
  // The main window's page is the bundle root, so the result is the origin followed by "/".
  EXPECT_EQ(start_url(host_config().windows[0].page, app_origin), "tolvex://localhost/");
  EXPECT_EQ(start_url({WindowPage::Kind::Bundle, "about.html"}, app_origin), "tolvex://localhost/about.html");
  EXPECT_EQ(start_url({WindowPage::Kind::External, "https://example.org/"}, app_origin), "https://example.org/");
}

TEST(PreferredLanguages, TurnsLocaleNamesIntoLanguageTags) {
  const std::vector<std::string> names{"de_AT.UTF-8@euro", "de_AT.UTF-8", "de_AT", "de", "C.UTF-8", "C"};
  // The codeset and modifier are stripped and the underscore becomes a hyphen. The three de_AT
  // forms collapse into one "de-AT", and C.UTF-8 and C contribute nothing.
  EXPECT_EQ(preferred_languages(names), (std::vector<std::string>{"de-AT", "de"}));
  EXPECT_TRUE(preferred_languages(std::vector<std::string>{"POSIX", "C"}).empty());
}

}  // namespace
