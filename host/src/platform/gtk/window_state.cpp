/*
 * Answers the page's Window getters for the host's GTK window. Each value GTK gives in logical
 * units is multiplied by a scale factor to give physical pixels: the window's own factor for the
 * window, and each monitor's own factor for that monitor. window_property switches on the getter
 * name and builds each answer from small helpers that turn points, sizes, monitors and
 * window-state flags into JSON. An unknown name gives nothing. Values read from the GdkWindow fall
 * back to false, null or zero while the window is not yet realised.
 */
#include "platform/gtk/window_state.hpp"

#include <algorithm>
#include <string>

#include "platform/gtk/glib_handles.hpp"

namespace tolvex::gtk {
namespace {

using core::Json;

// Both helpers scale logical units to physical pixels: at scale 2, x 100 becomes 200, and an 800
// by 600 size becomes 1600 by 1200.
Json point(int x, int y, int scale) {
  return Json{{"x", x * scale}, {"y", y * scale}};
}
Json extent(int width, int height, int scale) {
  return Json{{"width", width * scale}, {"height", height * scale}};
}

// A missing monitor becomes JSON null. The monitor's own scale factor, not the window's, converts
// its geometry, and a missing model name becomes null.
Json monitor(GdkMonitor* monitor) {
  if (monitor == nullptr) return nullptr;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return Json{{"name", model != nullptr ? Json(model) : Json(nullptr)},
              {"size", extent(area.width, area.height, scale)},
              {"position", point(area.x, area.y, scale)},
              {"scaleFactor", static_cast<double>(scale)}};
}

// An unrealised window has no GdkWindow, so every state flag reads as false.
bool has_state(GtkWindow* window, GdkWindowState state) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return surface != nullptr && (gdk_window_get_state(surface) & state) != 0;
}

// A realised window gives its frame extents. Before realisation, the position and size GTK keeps
// for the window stand in for them.
GdkRectangle frame(GtkWindow* window) {
  GdkRectangle area{};
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window))) {
    gdk_window_get_frame_extents(surface, &area);
  } else {
    gtk_window_get_position(window, &area.x, &area.y);
    gtk_window_get_size(window, &area.width, &area.height);
  }
  return area;
}

}  // namespace

Json physical_size(GtkWindow* window) {
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  return extent(width, height, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
}

// The client area's origin on screen. Before realisation there is no GdkWindow, and the position
// stays 0,0.
Json physical_position(GtkWindow* window) {
  int x = 0;
  int y = 0;
  if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window))) gdk_window_get_origin(surface, &x, &y);
  return point(x, y, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
}

// Without default settings the theme is light. Otherwise it is dark when the application prefers a
// dark theme or when the theme name contains dark in any case: Adwaita-dark lowers to adwaita-dark
// and matches.
std::string_view system_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return "light";
  gboolean prefer_dark = FALSE;
  gchar* raw_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &raw_name, nullptr);
  const CharPtr name(raw_name);
  std::string lower = name ? name.get() : "";
  // Passing each byte as unsigned char keeps bytes above 127 from reaching g_ascii_tolower as
  // negative values.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return (prefer_dark || lower.find("dark") != std::string::npos) ? "dark" : "light";
}

std::optional<Json> window_property(GtkWindow* window, const core::WindowDescription& description,
                                    std::string_view getter) {
  GtkWidget* widget = GTK_WIDGET(window);
  // The window's scale factor is read once and used by every window getter below, so inner and
  // outer values come out in the same units.
  const int scale = gtk_widget_get_scale_factor(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);

  if (getter == "scaleFactor") return static_cast<double>(scale);
  if (getter == "innerPosition") return physical_position(window);
  if (getter == "innerSize") return physical_size(window);
  if (getter == "outerPosition") {
    const GdkRectangle area = frame(window);
    return point(area.x, area.y, scale);
  }
  if (getter == "outerSize") {
    const GdkRectangle area = frame(window);
    return extent(area.width, area.height, scale);
  }
  if (getter == "isFullscreen") return has_state(window, GDK_WINDOW_STATE_FULLSCREEN);
  if (getter == "isMinimized") return has_state(window, GDK_WINDOW_STATE_ICONIFIED);
  if (getter == "isMaximized") return has_state(window, GDK_WINDOW_STATE_MAXIMIZED);
  if (getter == "isFocused") return gtk_window_is_active(window) != FALSE;
  if (getter == "isDecorated") return gtk_window_get_decorated(window) != FALSE;
  if (getter == "isResizable") return gtk_window_get_resizable(window) != FALSE;
  // GTK 3 keeps no per-window maximize or minimize switch; the window has what it was given.
  if (getter == "isMaximizable") return description.maximizable && gtk_window_get_resizable(window);
  if (getter == "isMinimizable") return description.minimizable;
  if (getter == "isClosable") return gtk_window_get_deletable(window) != FALSE;
  if (getter == "isVisible") return gtk_widget_get_visible(widget) != FALSE;
  if (getter == "title") {
    const char* title = gtk_window_get_title(window);
    return Json(title != nullptr ? title : "");
  }
  // With no GdkWindow there is no monitor to look up, and the answer is null.
  if (getter == "currentMonitor") {
    GdkWindow* surface = gtk_widget_get_window(widget);
    return monitor(surface != nullptr ? gdk_display_get_monitor_at_window(display, surface) : nullptr);
  }
  if (getter == "primaryMonitor") return monitor(gdk_display_get_primary_monitor(display));
  // Monitors are listed in GDK's index order, each scaled by its own factor.
  if (getter == "availableMonitors") {
    Json monitors = Json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      monitors.push_back(monitor(gdk_display_get_monitor(display, i)));
    }
    return monitors;
  }
  if (getter == "theme") return Json(system_theme());
  return std::nullopt;
}

}  // namespace tolvex::gtk
