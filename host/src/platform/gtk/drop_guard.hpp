#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace tolvex::gtk {

// What the host does with files dragged over its window instead of handing them to the page.
struct DropHandlers {
  std::function<void(const std::vector<std::string>& paths)> hovered;
  std::function<void(const std::vector<std::string>& paths)> dropped;
  std::function<void()> cancelled;
};

// Takes files dragged onto `widget` away from the engine: they neither reach the page nor
// navigate the view to a file:// address; the handlers hear of them instead. Other drags
// are left to the page. The handlers live as long as the widget.
void install_drop_guard(GtkWidget* widget, DropHandlers handlers);

}  // namespace tolvex::gtk
