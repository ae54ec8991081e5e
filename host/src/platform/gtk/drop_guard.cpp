#include "platform/gtk/drop_guard.hpp"

namespace tolvex::gtk {
namespace {

bool carries_files(GdkDragContext* context) {
  const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list) return true;
  }
  return false;
}

gboolean refuse_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!carries_files(context)) return FALSE;
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

gboolean refuse_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!carries_files(context)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

}  // namespace

void install_drop_guard(GtkWidget* widget) {
  g_signal_connect(widget, "drag-motion", G_CALLBACK(refuse_motion), nullptr);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(refuse_drop), nullptr);
}

}  // namespace tolvex::gtk
