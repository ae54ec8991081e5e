#include "core/host_config.hpp"

#include <string>

#ifndef TOLVEX_API_BASE_URL
#error "TOLVEX_API_BASE_URL must be set by the build"
#endif

namespace tolvex::core {
namespace {

constexpr HostConfig config{
    .package =
        {
            .product_name = "Tolvex",
            .version_text = "1.0.0",
            .version = {1, 0, 0},
            .authors = "you",
            .description = "A desktop application with a web front end that talks to a server-side API",
        },
    .identifier = "org.tolvex.Tolvex",
    .icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"},
    .windows = {WindowDescription{
        .label = "main",
        .page = {WindowPage::Kind::Bundle, "index.html"},
        .user_agent = std::nullopt,
        .file_drop_enabled = true,
        .center = false,
        .x = std::nullopt,
        .y = std::nullopt,
        .width = 800,
        .height = 600,
        .min_width = 400,
        .min_height = 300,
        .max_width = std::nullopt,
        .max_height = std::nullopt,
        .resizable = true,
        .maximizable = true,
        .minimizable = true,
        .closable = true,
        .title = "Tolvex",
        .fullscreen = false,
        .focus = true,
        .transparent = false,
        .maximized = false,
        .visible = true,
        .decorations = true,
        .always_on_top = false,
        .content_protected = false,
        .skip_taskbar = false,
        .theme = std::nullopt,
        .macos = {.title_bar_style = "visible",
                  .hidden_title = false,
                  .accept_first_mouse = false,
                  .tabbing_identifier = std::nullopt},
        .additional_browser_args = std::nullopt,
    }},
    .security =
        {
            .content_security_policy = std::nullopt,
            .dev_content_security_policy = std::nullopt,
            .freeze_prototype = false,
            .may_modify_policy_directives = true,
            .remote_origins_with_access = {},
            .app_origin_uses_https = true,
        },
    .build =
        {
            .dev_server = {.host = "localhost", .port = 1420, .path = "/"},
            .dist_dir = "../dist",
            .inject_global_api = false,
            .before_dev_commands = {},
            .before_build_commands = {},
            .before_bundle_commands = {},
        },
    .default_browser_args = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection",
    .api_base_url = TOLVEX_API_BASE_URL,
};

}  // namespace

const HostConfig& host_config() {
  return config;
}

std::string start_url(const WindowPage& page, std::string_view origin) {
  if (page.kind == WindowPage::Kind::External) return std::string(page.value);
  std::string url(origin);
  url += '/';
  if (page.value != "index.html") url += page.value;
  return url;
}

}  // namespace tolvex::core
