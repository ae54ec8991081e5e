#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_handler.hpp"
#include "core/event_registry.hpp"
#include "core/host_config.hpp"
#include "core/http_service.hpp"
#include "core/json.hpp"
#include "core/reply.hpp"
#include "core/scopes.hpp"

namespace tolvex::core {

// A call of the page function `_<function_id>` with one argument.
struct PageCall {
  std::uint32_t function_id;
  Json argument;
};

// The script that makes `call` in the page, or warns on the page's console when the function
// is gone (the page was reloaded since it asked).
std::string page_call_script(const PageCall& call);

// What the dispatcher needs from the window shell. Everything is called on the shell's
// event-loop thread except `run_on_main`, which may be called from any thread.
class HostShell {
 public:
  virtual ~HostShell() = default;

  virtual std::string shell_version() const = 0;
  // Nothing when no open window has `label`; null for a value the system does not know.
  virtual std::optional<Json> window_property(std::string_view label, std::string_view getter) = 0;
  // Opens `target` with the system's default handler, or runs `program` (an argument vector that
  // ends in the target). `done` gets nothing on success, else the reason.
  virtual void open_external(const std::string& target, const std::optional<std::vector<std::string>>& program,
                             std::function<void(std::optional<std::string>)> done) = 0;
  virtual void deliver(const EventDelivery& delivery) = 0;
  virtual void run_on_main(std::function<void()> task) = 0;
};

// Where a message came from, as the shell knows it (never as the message claims).
struct Sender {
  std::string window_label;
  std::string page_url;
};

enum class Outcome { Dropped, Noted, Dispatched };

// True for a page on the app-local origin.
bool is_app_local_page(std::string_view page_url, std::string_view origin = app_origin);

// The names the Window module knows for `manage` types.
bool is_window_getter(std::string_view type);
// The allowlist name a refused `manage` type is reported under.
std::string window_allowlist_name(std::string_view type);

class Dispatcher {
 public:
  Dispatcher(const HostConfig& config, HostShell& shell, std::string invoke_key, DiagnosticSink diagnostics);

  // Handles one message posted by a page. `answer` is called at most once, possibly later
  // from the event-loop thread, with the page call that settles the page's promise.
  Outcome receive(std::string_view text, const Sender& sender, std::function<void(PageCall)> answer);

  // The host's own window events, emitted to the window they concern.
  void emit_window_event(std::string_view window_label, std::string_view event, const Json& payload);
  // The page of a window was replaced: its listeners are gone with it.
  void page_replaced(std::string_view window_label);

  const EventRegistry& events() const { return events_; }

 private:
  void dispatch_module(const std::string& module, const Json& message, const Sender& sender, ReplyFn reply);
  void app_command(const std::string& cmd, ReplyFn reply);
  void window_command(const std::string& cmd, const Json& message, const Sender& sender, ReplyFn reply);
  void shell_command(const std::string& cmd, const Json& message, ReplyFn reply);
  void event_command(const std::string& cmd, const Json& message, const Sender& sender, ReplyFn reply);
  void notification_command(const std::string& cmd, ReplyFn reply);
  void http_command(const std::string& cmd, const Json& message, ReplyFn reply);
  void deliver_all(const std::vector<EventDelivery>& deliveries);

  const HostConfig& config_;
  HostShell& shell_;
  std::string invoke_key_;
  DiagnosticSink diagnostics_;
  OpenScope open_scope_;
  EventRegistry events_;
  // Last: its workers are stopped and joined before the rest of the dispatcher goes away.
  HttpService http_;
};

}  // namespace tolvex::core
