/*
 * Tracks file drags over a widget and reports them to DropHandlers as hovered, dropped or
 * cancelled events with the dragged paths. A DropGuard owned by the widget follows one drag
 * context at a time, from motion to drop or leave. Both hover and drop get their paths by
 * requesting text/uri-list data, and on_data decides which event to send from the dropping flag.
 * Drags without a URI list are left to the widget's own handlers.
 */
#include "platform/gtk/drop_guard.hpp"

#include <memory>

#include "platform/gtk/glib_handles.hpp"

namespace tolvex::gtk {
namespace {

// One file drag at a time, from its first motion over the widget to its drop or departure.
struct DropGuard {
  DropHandlers handlers;
  // A new context pointer means a new drag and resets the flags.
  GdkDragContext* drag = nullptr;  // the drag being followed; compared, never dereferenced later
  // Ensures the hover event is sent at most once per drag.
  bool hover_reported = false;
  // Set by on_drop so that the leave GTK sends before a drop, and the data that follows, are read
  // as a drop.
  bool dropping = false;

  void follow(GdkDragContext* context) {
    drag = context;
    hover_reported = false;
    dropping = false;
  }
};

GdkAtom uri_list_target() {
  return gdk_atom_intern_static_string("text/uri-list");
}

bool carries_files(GdkDragContext* context) {
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list_target()) return true;
  }
  return false;
}

// Local paths where the URIs name files, the URIs themselves otherwise.
std::vector<std::string> dropped_paths(GtkSelectionData* selection) {
  std::vector<std::string> paths;
  // gtk_selection_data_get_uris returns null for a selection that is not a URI list, which gives
  // an empty result.
  const std::unique_ptr<gchar*, decltype(&g_strfreev)> uris(gtk_selection_data_get_uris(selection), &g_strfreev);
  if (!uris) return paths;
  for (gchar** uri = uris.get(); *uri != nullptr; ++uri) {
    // g_filename_from_uri returns null for non-file URIs, so those are kept as they were dropped.
    const CharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    paths.emplace_back(path ? path.get() : *uri);
  }
  return paths;
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  // Returning FALSE leaves other drags to the widget's own handlers.
  if (!carries_files(context)) return FALSE;
  auto* guard = static_cast<DropGuard*>(data);
  if (guard->drag != context) {
    guard->follow(context);
    gtk_drag_get_data(widget, context, uri_list_target(), time);  // for the hover event
  }
  // Copy is offered on every motion, so the source keeps showing a drop as allowed.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean report_cancel_unless_dropped(gpointer data) {
  auto* guard = static_cast<DropGuard*>(data);
  if (guard->drag != nullptr && !guard->dropping) {
    guard->drag = nullptr;
    if (guard->handlers.cancelled) guard->handlers.cancelled();
  }
  return G_SOURCE_REMOVE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto* guard = static_cast<DropGuard*>(data);
  // Leaves of drags not being followed pass through unchanged.
  if (guard->drag != context) return;
  // Stops the widget's default leave handling for drags the guard follows.
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK also sends a leave right before a drop; only a leave that no drop follows cancels.
  g_idle_add(report_cancel_unless_dropped, guard);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  if (!carries_files(context)) return FALSE;
  auto* guard = static_cast<DropGuard*>(data);
  // A drop can arrive for a context that no motion reported first.
  if (guard->drag != context) guard->follow(context);
  guard->dropping = true;
  gtk_drag_get_data(widget, context, uri_list_target(), time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
  auto* guard = static_cast<DropGuard*>(data);
  // Data for a drag no longer followed, such as one already dropped or cancelled, is left to the
  // widget.
  if (guard->drag != context) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const auto paths = dropped_paths(selection);
  if (guard->dropping) {
    // The drag is released before the handler runs, so later signals for this context are ignored.
    guard->drag = nullptr;
    // TRUE reports success; FALSE means the source should not delete the data after the copy.
    gtk_drag_finish(context, TRUE, FALSE, time);
    if (guard->handlers.dropped) guard->handlers.dropped(paths);
  } else if (!guard->hover_reported) {
    guard->hover_reported = true;
    if (guard->handlers.hovered) guard->handlers.hovered(paths);
  }
}

}  // namespace

void install_drop_guard(GtkWidget* widget, DropHandlers handlers) {
  auto guard = std::make_unique<DropGuard>();
  guard->handlers = std::move(handlers);
  DropGuard* raw = guard.get();
  // The widget owns the guard and frees it when the widget is finalised, which bounds the life of
  // the raw pointer given to the handlers.
  g_object_set_data_full(
      G_OBJECT(widget), "tolvex-drop-guard", guard.release(),
      +[](gpointer owned) { const std::unique_ptr<DropGuard> done(static_cast<DropGuard*>(owned)); });
  g_signal_connect(widget, "drag-motion", G_CALLBACK(on_motion), raw);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(on_leave), raw);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drop), raw);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_data), raw);
}

}  // namespace tolvex::gtk
