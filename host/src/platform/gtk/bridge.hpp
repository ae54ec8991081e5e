#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/dispatcher.hpp"
#include "core/host_config.hpp"

namespace tolvex::gtk {

// Keeps a signal handler connected for as long as it lives, or until its object is gone.
class SignalConnection {
 public:
  SignalConnection(gpointer instance, gulong id) : id_(id) { g_weak_ref_init(&instance_, instance); }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() {
    if (gpointer instance = g_weak_ref_get(&instance_)) {
      g_signal_handler_disconnect(instance, id_);
      g_object_unref(instance);
    }
    g_weak_ref_clear(&instance_);
  }

 private:
  GWeakRef instance_;
  gulong id_;
};

// Connects one window's web view to the host commands: injects the bridge script, takes the
// page's messages, runs the answers in the page and turns window changes into events.
class Bridge final : public core::HostShell {
 public:
  Bridge(const core::HostConfig& config, const core::WindowDescription& description, GtkWindow* window,
         WebKitWebView* view, std::string invoke_key);
  ~Bridge() override;
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // The window shell's side of the dispatcher.
  std::string shell_version() const override;
  std::optional<core::Json> window_property(std::string_view label, std::string_view getter) override;
  void open_external(const std::string& target, const std::optional<std::vector<std::string>>& program,
                     std::function<void(std::optional<std::string>)> done) override;
  void deliver(const core::EventDelivery& delivery) override;
  void run_on_main(std::function<void()> task) override;

  // For the drop handler: a window event of this bridge's window.
  void emit_window_event(std::string_view event, const core::Json& payload);

 private:
  void receive(WebKitJavascriptResult* result);
  void run_in_page(const std::string& script);
  void watch_window();

  const core::WindowDescription& description_;
  std::string label_;
  GtkWindow* window_;
  WebKitWebView* view_;  // cleared by GObject when the view is finalised
  core::Dispatcher dispatcher_;
  core::Json last_size_;
  core::Json last_position_;
  std::deque<SignalConnection> connections_;
};

}  // namespace tolvex::gtk
