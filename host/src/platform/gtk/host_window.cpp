/*
 * Builds the host's one window and web view from the first window description, then runs the GTK
 * main loop until that window is destroyed. run_host first sets the program's name and class and
 * initialises GTK, then draws the invoke key. It then creates the window, a WebKit context with
 * per-user data and cache folders, the asset scheme, the user's languages and the view. The Bridge
 * receives the window, view and key, and when file drops are enabled the drop guard reports drops
 * through it as window events. Closing the view destroys the window, destroying the window ends
 * the loop, and run_host then returns nothing; a failure before the loop returns its reason
 * instead.
 */
#include "platform/gtk/host_window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_options.hpp"
#include "core/invoke_key.hpp"
#include "core/window_icon.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/bridge.hpp"
#include "platform/gtk/drop_guard.hpp"
#include "platform/gtk/glib_handles.hpp"

namespace tolvex::gtk {
namespace {

// The engine's profile folder: the user's data folder joined with the application identifier,
// private to the user. Nothing when it cannot be made; the engine's default then applies.
std::optional<std::string> prepare_data_folder(const char* base, std::string_view identifier) {
  // A null or empty base gives nothing, so the folder is never built relative to the working
  // directory.
  if (base == nullptr || *base == '\0') return std::nullopt;
  const std::string id(identifier);
  // For example, a base of /home/u/.local/share and an identifier com.example.app give
  // /home/u/.local/share/com.example.app.
  CharPtr path(g_build_filename(base, id.c_str(), nullptr));
  // Mode 0700 keeps the folder to the user; a folder that already exists counts as success, so
  // every run after the first reuses it.
  if (g_mkdir_with_parents(path.get(), 0700) != 0) return std::nullopt;
  return std::string(path.get());
}

// Data and cache folders are prepared separately. Without a data folder the context falls back to
// WebKit's defaults; a missing cache folder only passes null for the cache base and keeps the data
// folder.
WebKitWebContext* create_web_context(const core::HostConfig& config) {
  const auto data = prepare_data_folder(g_get_user_data_dir(), config.identifier);
  const auto cache = prepare_data_folder(g_get_user_cache_dir(), config.identifier);
  if (!data) return webkit_web_context_new();
  ObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data->c_str(), "base-cache-directory", cache ? cache->c_str() : nullptr, nullptr));
  return webkit_web_context_new_with_website_data_manager(manager.get());
}

// g_get_language_names lists the user's locale names and ends with a null;
// core::preferred_languages turns them into the list handed to WebKit, and an empty result leaves
// WebKit's default in place.
void apply_user_languages(WebKitWebContext* context) {
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) names.emplace_back(*name);
  const auto languages = core::preferred_languages(names);
  if (languages.empty()) return;
  // WebKit takes a null-terminated array of C strings; these pointers borrow from `languages`,
  // which lives until the call returns.
  std::vector<const gchar*> list;
  for (const auto& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

void apply_window_icon(GtkWindow* window) {
  // The pixbuf reads the icon bytes in place as RGB with alpha, 8 bits per sample, rows of size
  // times 4 bytes: a 64-pixel icon has 256-byte rows. No destroy function is given, so the pixbuf
  // frees nothing.
  ObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(core::window_icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                     core::window_icon_size, core::window_icon_size,
                                                     core::window_icon_size * 4, nullptr, nullptr));
  gtk_window_set_icon(window, icon.get());
}

// Applies the description to a new top-level window before it is shown. A minimum or maximum size
// is applied only when both its width and its height are given.
GtkWidget* create_window(const core::WindowDescription& description) {
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  const std::string title(description.title);
  gtk_window_set_title(window, title.c_str());
  gtk_window_set_default_size(window, static_cast<gint>(description.width), static_cast<gint>(description.height));
  if (description.min_width && description.min_height) {
    GdkGeometry hints{};
    hints.min_width = static_cast<gint>(*description.min_width);
    hints.min_height = static_cast<gint>(*description.min_height);
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (description.max_width && description.max_height) {
    GdkGeometry hints{};
    hints.max_width = static_cast<gint>(*description.max_width);
    hints.max_height = static_cast<gint>(*description.max_height);
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MAX_SIZE);
  }
  // A position is used only when both x and y are set, and centring is then ignored; otherwise the
  // window is centred if the description asks for it.
  if (description.x && description.y) {
    gtk_window_move(window, static_cast<gint>(*description.x), static_cast<gint>(*description.y));
  } else if (description.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_resizable(window, description.resizable);
  gtk_window_set_deletable(window, description.closable);
  gtk_window_set_decorated(window, description.decorations);
  gtk_window_set_keep_above(window, description.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, description.skip_taskbar);
  gtk_window_set_focus_on_map(window, description.focus);
  // GTK accepts maximize and fullscreen before the window is shown and applies them when it first
  // appears.
  if (description.maximized) gtk_window_maximize(window);
  if (description.fullscreen) gtk_window_fullscreen(window);
  apply_window_icon(window);
  return widget;
}

// Each view gets its own user content manager. Automation control is a construct-time property, so
// it goes into g_object_new instead of being set later.
WebKitWebView* create_web_view(WebKitWebContext* context, const core::WindowDescription& description,
                               bool controlled_by_automation) {
  ObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content.get(),
                                   "is-controlled-by-automation", controlled_by_automation, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // Developer extras are off whatever the description says.
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  if (description.user_agent) {
    const std::string agent(*description.user_agent);
    webkit_settings_set_user_agent(settings, agent.c_str());
  }
  return view;
}

// gtk_main_quit belongs inside gtk_main; the level check makes a destroy that happens outside the
// loop a no-op.
void quit_event_loop() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

// Lets a WebDriver session attach to this context and drive `view`. Each session is given the
// product name and version, and its create-web-view request is answered with the existing view
// instead of a new one. The view pointer travels as user data from the context's handler to the
// session's handler.
void allow_automation(WebKitWebContext* context, WebKitWebView* view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer user_data) {
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     const auto& package = core::host_config().package;
                     const std::string name(package.product_name);
                     webkit_application_info_set_name(info, name.c_str());
                     webkit_application_info_set_version(info, static_cast<guint64>(package.version.major),
                                                         static_cast<guint64>(package.version.minor),
                                                         static_cast<guint64>(package.version.patch));
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer target) {
                                        return static_cast<WebKitWebView*>(target);
                                      }),
                                      user_data);
                   }),
                   view);
}

}  // namespace

std::optional<std::string> run_host(const core::HostConfig& config, const HostOptions& options) {
  // The application identifier names the program before the display opens; desktops
  // match it (as the window's WM_CLASS) against the desktop entry.
  const std::string identifier(config.identifier);
  g_set_prgname(identifier.c_str());
  const std::string application_name(config.package.product_name);
  g_set_application_name(application_name.c_str());

  // No argv: the host takes no command-line options, not even GTK's own.
  GError* raw_error = nullptr;
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &raw_error)) {
    const ErrorPtr error(raw_error);
    if (error) return std::string(error->message);
    // GTK reports a display it cannot open only by its result.
    const char* display = gdk_get_display_arg_name();
    return std::string("cannot open display: ") + (display != nullptr ? display : "(none set)");
  }
  // GTK's start-up derives a capitalised class from the program name; windows take the
  // class when they are realised, so setting it here still reaches them.
  gdk_set_program_class(identifier.c_str());

  // Drawn once per run: pages loaded later in the run share it.
  std::string invoke_key;
  // Failing to draw the key ends the run before any window exists, since the Bridge below needs
  // it.
  try {
    invoke_key = core::draw_invoke_key();
  } catch (const std::exception& failure) {
    return std::string("cannot draw the invoke key: ") + failure.what();
  }
  // Only the first configured window is opened, so the configuration must hold at least one.
  const core::WindowDescription& description = config.windows.front();
  GtkWidget* window = create_window(description);
  if (window == nullptr) return std::string("cannot create the window");

  // Each creation is checked at once, so the first failure becomes the returned reason. The
  // context is held until run_host returns, which is after the loop has ended.
  ObjectPtr<WebKitWebContext> context(create_web_context(config));
  if (!context) return std::string("cannot create the web engine environment");
  // The scheme is registered on the context before anything is loaded, so the start URL below can
  // be answered through it.
  register_asset_scheme(context.get());
  apply_user_languages(context.get());

  WebKitWebView* view = create_web_view(context.get(), description, options.allow_automation);
  if (view == nullptr) return std::string("cannot create the web view");
  if (options.allow_automation) allow_automation(context.get(), view);
  // The bridge lives in this frame until gtk_main returns, so the drop handlers below may hold it
  // by reference for as long as the loop runs.
  Bridge bridge(config, description, GTK_WINDOW(window), view, std::move(invoke_key));
  if (description.file_drop_enabled) {
    namespace event = core::window_event;
    // Builds a handler that emits the named window event with the paths under "paths"; hover and
    // drop share it and differ only in the event name.
    const auto paths_event = [&bridge](std::string_view name) {
      return [&bridge, name](const std::vector<std::string>& paths) {
        bridge.emit_window_event(name, core::Json{{"paths", paths}});
      };
    };
    install_drop_guard(GTK_WIDGET(view),
                       {.hovered = paths_event(event::file_drop_hover),
                        .dropped = paths_event(event::file_drop),
                        .cancelled = [&bridge] { bridge.emit_window_event(event::file_drop_cancelled, nullptr); }});
  }

  // Destroying the window, by the user or through the view's close handler below, ends gtk_main
  // and lets run_host return.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { quit_event_loop(); }), nullptr);
  // A page (or a WebDriver session) asking to close its view closes the window.
  g_signal_connect(view, "close",
                   G_CALLBACK(+[](WebKitWebView*, gpointer win) { gtk_widget_destroy(GTK_WIDGET(win)); }), window);

  // The start URL is built from the description's page against the app origin and is loaded before
  // the window is shown.
  const std::string url = core::start_url(description.page, core::app_origin);
  webkit_web_view_load_uri(view, url.c_str());
  // A window marked invisible is still created and loaded, but it is never shown here. Focus goes
  // to the view, so keyboard input reaches the page.
  if (description.visible) gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));

  // Blocks until the destroy handler calls quit_event_loop.
  gtk_main();
  return std::nullopt;
}

}  // namespace tolvex::gtk
