#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string_view>

#include "core/host_config.hpp"
#include "core/json.hpp"

namespace tolvex::gtk {

// The value of a Window getter for `window`, in physical pixels. Nothing for an unknown getter.
std::optional<core::Json> window_property(GtkWindow* window, const core::WindowDescription& description,
                                          std::string_view getter);

core::Json physical_size(GtkWindow* window);
core::Json physical_position(GtkWindow* window);
// "dark" or "light", from the desktop's GTK settings.
std::string_view system_theme();

}  // namespace tolvex::gtk
