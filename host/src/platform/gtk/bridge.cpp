/*
 * Ties one window and its web view to a core::Dispatcher, acting as the dispatcher's HostShell.
 * The constructor injects the bridge script and registers the message handler. It also hooks view
 * and window signals and finally emits the created event. Page messages go from receive to the
 * dispatcher, whose page calls come back as scripts through run_in_page. Every signal connection
 * is kept in connections_ and disconnected on destruction, before the Bridge is gone. view_ is a
 * GObject weak pointer, so each use first checks it for null.
 */
#include "platform/gtk/bridge.hpp"

#include <cstdio>
#include <utility>

#include "core/bridge_protocol.hpp"
#include "core/bridge_script.hpp"
#include "platform/gtk/glib_handles.hpp"
#include "platform/gtk/window_state.hpp"

namespace tolvex::gtk {
namespace {

using core::Json;
using Task = std::function<void()>;
using OpenDone = std::function<void(std::optional<std::string>)>;

// Written unbuffered through stdio and flushed, so each diagnostic line appears at once.
void write_diagnostic(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::vector<std::string> window_labels(const core::HostConfig& config) {
  std::vector<std::string> labels;
  for (const auto& window : config.windows) labels.emplace_back(window.label);
  return labels;
}

// Wraps g_signal_connect so captureless lambdas converted with unary + can be passed as handlers.
template <typename Signal>
gulong connect(gpointer instance, const char* signal, Signal handler, gpointer data) {
  return g_signal_connect(instance, signal, G_CALLBACK(handler), data);
}

}  // namespace

// The description is held by reference and must outlive the Bridge.
Bridge::Bridge(const core::HostConfig& config, const core::WindowDescription& description, GtkWindow* window,
               WebKitWebView* view, std::string invoke_key)
    : description_(description),
      label_(description.label),
      window_(window),
      view_(view),
      dispatcher_(config, *this, invoke_key, write_diagnostic) {
  // GObject sets view_ to null when the view is finalised, which is what run_in_page and receive
  // test.
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));

  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  const std::string script = core::bridge_script(invoke_key, window_labels(config), label_);
  // The script is injected into the top frame only, before any page script runs, so page code
  // always finds the bridge already defined.
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);

  const std::string handler(core::message_handler_name);
  webkit_user_content_manager_register_script_message_handler(content, handler.c_str());
  // The detail suffix limits the signal to messages posted to this handler name.
  const std::string signal = "script-message-received::" + handler;
  // connections_ is a deque because emplace_back there never relocates existing elements, and a
  // SignalConnection cannot be copied or moved.
  connections_.emplace_back(content, connect(
                                         content, signal.c_str(),
                                         +[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
                                           static_cast<Bridge*>(self)->receive(result);
                                         },
                                         this));
  // A new document has none of the old one's page functions.
  connections_.emplace_back(view_, connect(
                                       view_, "load-changed",
                                       +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                                         auto* bridge = static_cast<Bridge*>(self);
                                         // Only a committed load replaces the document; earlier
                                         // load events still belong to the old page.
                                         if (event == WEBKIT_LOAD_COMMITTED) {
                                           bridge->dispatcher_.page_replaced(bridge->label_);
                                         }
                                       },
                                       this));
  watch_window();
}

Bridge::~Bridge() {
  // Disconnecting first ensures no handler can run on a Bridge that is being destroyed.
  connections_.clear();
  // The weak pointer is removed only if the view still exists; otherwise GObject has already
  // dropped it.
  if (view_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

void Bridge::receive(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // The bridge posts text; anything else was posted by page code around it.
  std::string text;
  // A non-string message is passed on as empty text, so the dispatcher still receives a call for
  // it.
  if (jsc_value_is_string(value)) {
    const CharPtr raw(jsc_value_to_string(value));
    text = raw.get();
  }
  // If the view has been finalised, the page URI is reported as an empty string.
  const char* uri = view_ != nullptr ? webkit_web_view_get_uri(view_) : nullptr;
  dispatcher_.receive(text, {label_, uri != nullptr ? uri : ""},
                      [this](core::PageCall call) { run_in_page(core::page_call_script(call)); });
}

void Bridge::run_in_page(const std::string& script) {
  // Scripts for a finalised view are dropped silently.
  if (view_ == nullptr) return;
  // No cancellable and no callback: the result of the script is not read.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

std::string Bridge::shell_version() const {
  // Joins the major, minor and micro numbers of the running web engine with dots.
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

std::optional<Json> Bridge::window_property(std::string_view label, std::string_view getter) {
  // Only this bridge's own window is answered, and only while its view exists; other labels get
  // nothing here.
  if (label != label_ || view_ == nullptr) return std::nullopt;
  return gtk::window_property(window_, description_, getter);
}

void Bridge::open_external(const std::string& target, const std::optional<std::vector<std::string>>& program,
                           OpenDone done) {
  if (program) {
    // An argument vector, never a command line: nothing in the target is read by a shell.
    std::vector<char*> argv;
    // g_spawn_async takes a non-const argv, hence the cast; the vector ends with the null entry it
    // requires.
    for (const auto& part : *program) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    GError* raw_error = nullptr;
    // SEARCH_PATH looks up the program's first argument in PATH, and the child's standard output
    // is discarded.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL);
    g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, nullptr, &raw_error);
    const ErrorPtr error(raw_error);
    // For a spawned program, done runs before open_external returns, with the spawn error message
    // or nothing.
    done(error ? std::optional<std::string>(error->message) : std::nullopt);
    return;
  }
  // The callback is moved to the heap and released into the async call. The completion lambda
  // takes ownership back and deletes it after calling it once.
  auto owned = std::make_unique<OpenDone>(std::move(done));
  g_app_info_launch_default_for_uri_async(
      target.c_str(), nullptr, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<OpenDone> finish(static_cast<OpenDone*>(data));
        GError* raw_error = nullptr;
        g_app_info_launch_default_for_uri_finish(result, &raw_error);
        const ErrorPtr error(raw_error);
        (*finish)(error ? std::optional<std::string>(error->message) : std::nullopt);
      },
      owned.release());
}

void Bridge::deliver(const core::EventDelivery& delivery) {
  // The dispatcher may deliver events meant for other pages; only this bridge's page is served.
  if (delivery.page_label != label_) return;
  run_in_page(core::page_call_script({delivery.handler, delivery.event}));
}

void Bridge::run_on_main(Task task) {
  auto owned = std::make_unique<Task>(std::move(task));
  // The task runs once on the main loop at default priority. The destroy notify frees it whether
  // or not it ran.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned.release(), +[](gpointer data) { const std::unique_ptr<Task> done(static_cast<Task*>(data)); });
}

void Bridge::emit_window_event(std::string_view event, const Json& payload) {
  // Every window event is tagged with this bridge's label.
  dispatcher_.emit_window_event(label_, event, payload);
}

void Bridge::watch_window() {
  namespace event = core::window_event;
  // Each window handler returns FALSE so GTK's own handling of the event still runs.
  connections_.emplace_back(window_, connect(
                                         window_, "focus-in-event",
                                         +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                                           static_cast<Bridge*>(self)->emit_window_event(event::focus, nullptr);
                                           return FALSE;
                                         },
                                         this));
  connections_.emplace_back(window_, connect(
                                         window_, "focus-out-event",
                                         +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                                           static_cast<Bridge*>(self)->emit_window_event(event::blur, nullptr);
                                           return FALSE;
                                         },
                                         this));
  connections_.emplace_back(window_, connect(
                                         window_, "configure-event",
                                         +[](GtkWidget* widget, GdkEvent*, gpointer self) -> gboolean {
                                           auto* bridge = static_cast<Bridge*>(self);
                                           // Both values are read on every configure event, but an
                                           // event is emitted only for the one that changed since
                                           // the last report.
                                           auto size = physical_size(GTK_WINDOW(widget));
                                           auto position = physical_position(GTK_WINDOW(widget));
                                           if (size != bridge->last_size_) {
                                             bridge->last_size_ = size;
                                             bridge->emit_window_event(event::resized, size);
                                           }
                                           if (position != bridge->last_position_) {
                                             bridge->last_position_ = position;
                                             bridge->emit_window_event(event::moved, position);
                                           }
                                           return FALSE;
                                         },
                                         this));
  // The window closes anyway; listeners only learn that it is about to.
  connections_.emplace_back(window_, connect(
                                         window_, "delete-event",
                                         +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                                           static_cast<Bridge*>(self)->emit_window_event(event::close_requested,
                                                                                         nullptr);
                                           return FALSE;
                                         },
                                         this));
  // The destroy signal has no event argument and no return value, unlike the handlers above.
  connections_.emplace_back(window_, connect(
                                         window_, "destroy",
                                         +[](GtkWidget*, gpointer self) {
                                           static_cast<Bridge*>(self)->emit_window_event(event::destroyed, nullptr);
                                         },
                                         this));
  connections_.emplace_back(window_, connect(
                                         window_, "notify::scale-factor",
                                         +[](GtkWidget* widget, GParamSpec*, gpointer self) {
                                           const int scale = gtk_widget_get_scale_factor(widget);
                                           // The payload carries the new scale factor with the
                                           // physical size it produces.
                                           static_cast<Bridge*>(self)->emit_window_event(
                                               event::scale_changed, Json{{"scaleFactor", static_cast<double>(scale)},
                                                                          {"size", physical_size(GTK_WINDOW(widget))}});
                                         },
                                         this));
  // Without default settings no theme events are ever emitted.
  if (GtkSettings* settings = gtk_settings_get_default()) {
    // A change to either setting emits theme_changed with the theme as it is now, so one switch
    // may emit twice.
    for (const char* property : {"notify::gtk-application-prefer-dark-theme", "notify::gtk-theme-name"}) {
      connections_.emplace_back(settings, connect(
                                              settings, property,
                                              +[](GtkSettings*, GParamSpec*, gpointer self) {
                                                static_cast<Bridge*>(self)->emit_window_event(event::theme_changed,
                                                                                              Json(system_theme()));
                                              },
                                              this));
    }
  }
  // Emitted last, once every signal above is connected.
  emit_window_event(event::created, Json{{"label", label_}});
}

}  // namespace tolvex::gtk
