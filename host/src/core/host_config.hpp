#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex::core {

struct SemanticVersion {
  int major;
  int minor;
  int patch;
};

struct PackageInfo {
  std::string_view product_name;
  std::string_view version_text;
  SemanticVersion version;
  std::string_view authors;
  std::string_view description;
};

enum class WindowTheme { Light, Dark };

// Where a window's page comes from: a file of the embedded bundle, or an absolute URL.
struct WindowPage {
  enum class Kind { Bundle, External };
  Kind kind;
  std::string_view value;
};

struct MacOsWindowOptions {
  std::string_view title_bar_style;
  bool hidden_title;
  bool accept_first_mouse;
  std::optional<std::string_view> tabbing_identifier;
};

struct WindowDescription {
  std::string_view label;
  WindowPage page;
  std::optional<std::string_view> user_agent;
  bool file_drop_enabled;
  bool center;
  std::optional<double> x;
  std::optional<double> y;
  double width;
  double height;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  bool resizable;
  bool maximizable;
  bool minimizable;
  bool closable;
  std::string_view title;
  bool fullscreen;
  bool focus;
  bool transparent;
  bool maximized;
  bool visible;
  bool decorations;
  bool always_on_top;
  bool content_protected;
  bool skip_taskbar;
  std::optional<WindowTheme> theme;
  MacOsWindowOptions macos;
  std::optional<std::string_view> additional_browser_args;
};

struct SecuritySettings {
  std::optional<std::string_view> content_security_policy;
  std::optional<std::string_view> dev_content_security_policy;
  bool freeze_prototype;
  bool may_modify_policy_directives;
  std::array<std::string_view, 0> remote_origins_with_access;
  bool app_origin_uses_https;
};

struct DevServer {
  std::string_view host;
  int port;
  std::string_view path;
};

struct BuildSettings {
  DevServer dev_server;
  std::string_view dist_dir;
  bool inject_global_api;
  std::array<std::string_view, 0> before_dev_commands;
  std::array<std::string_view, 0> before_build_commands;
  std::array<std::string_view, 0> before_bundle_commands;
};

struct HostConfig {
  PackageInfo package;
  std::string_view identifier;
  std::array<std::string_view, 5> icon_files;
  std::array<WindowDescription, 1> windows;
  SecuritySettings security;
  BuildSettings build;
  // Arguments the Windows engine gets when a window names none; WebKitGTK has no equivalent.
  std::string_view default_browser_args;
  // The account service's base URL, fixed at build time like the front end's; the host of it
  // is the one https host that host-made HTTP requests may reach.
  std::string_view api_base_url;
};

// The app-local origin. It must never change: the engine keeps web storage per origin.
inline constexpr std::string_view app_scheme = "tolvex";
inline constexpr std::string_view app_origin = "tolvex://localhost";

const HostConfig& host_config();

// The URL a window opens first. The bundle page "index.html" is the origin's root.
std::string start_url(const WindowPage& page, std::string_view origin);

}  // namespace tolvex::core
