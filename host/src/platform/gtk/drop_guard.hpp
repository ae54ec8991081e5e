#pragma once

#include <gtk/gtk.h>

namespace tolvex::gtk {

// Keeps files dragged onto `widget` from the engine: they neither reach the page nor
// navigate the view to a file:// address. Other drags are left to the page.
void install_drop_guard(GtkWidget* widget);

}  // namespace tolvex::gtk
