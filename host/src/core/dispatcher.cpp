#include "core/dispatcher.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/bridge_protocol.hpp"
#include "core/refusals.hpp"

namespace tolvex::core {
namespace {

constexpr std::array<std::string_view, 20> window_getters{
    "scaleFactor",  "innerPosition",  "outerPosition",  "innerSize",         "outerSize",
    "isFullscreen", "isMinimized",    "isMaximized",    "isFocused",         "isDecorated",
    "isResizable",  "isMaximizable",  "isMinimizable",  "isClosable",        "isVisible",
    "title",        "currentMonitor", "primaryMonitor", "availableMonitors", "theme"};

constexpr std::array<std::string_view, 33> window_setters{"center",
                                                          "requestUserAttention",
                                                          "setResizable",
                                                          "setMaximizable",
                                                          "setMinimizable",
                                                          "setClosable",
                                                          "setTitle",
                                                          "maximize",
                                                          "unmaximize",
                                                          "minimize",
                                                          "unminimize",
                                                          "show",
                                                          "hide",
                                                          "close",
                                                          "setDecorations",
                                                          "setShadow",
                                                          "setAlwaysOnTop",
                                                          "setContentProtected",
                                                          "setSize",
                                                          "setMinSize",
                                                          "setMaxSize",
                                                          "setPosition",
                                                          "setFullscreen",
                                                          "setFocus",
                                                          "setIcon",
                                                          "setSkipTaskbar",
                                                          "setCursorGrab",
                                                          "setCursorVisible",
                                                          "setCursorIcon",
                                                          "setCursorPosition",
                                                          "setIgnoreCursorEvents",
                                                          "startDragging",
                                                          "print"};

const Json* member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// Reads an optional text member: absent and null are both "not given".
std::optional<std::string> optional_text(const Json& object, std::string_view name, bool& wrong_type) {
  const Json* value = member(object, name);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) {
    wrong_type = true;
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::string missing(std::string_view field) {
  return "missing field `" + std::string(field) + "`";
}
std::string wrong(std::string_view field, std::string_view expected) {
  return "invalid type for `" + std::string(field) + "`, expected " + std::string(expected);
}

}  // namespace

std::string page_call_script(const PageCall& call) {
  const std::string name = "_" + std::to_string(call.function_id);
  return "(function(){var f=window[\"" + name + "\"];if(typeof f===\"function\"){f(" +
         to_script_literal(call.argument) + ");}else{console.warn(\"[tolvex] the page function " + name +
         " no longer exists; the page was probably reloaded while a host command was running.\");}})();";
}

bool is_app_local_page(std::string_view page_url, std::string_view origin) {
  if (!page_url.starts_with(origin)) return false;
  const std::string_view rest = page_url.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool is_window_getter(std::string_view type) {
  return std::ranges::find(window_getters, type) != window_getters.end();
}

std::string window_allowlist_name(std::string_view type) {
  if (type == "internalToggleMaximize") return "window > maximize and window > unmaximize";
  if (type == "internalToggleDevtools") return "devtools";
  if (std::ranges::find(window_setters, type) != window_setters.end()) return "window > " + std::string(type);
  return "window";
}

Dispatcher::Dispatcher(const HostConfig& config, HostShell& shell, std::string invoke_key, DiagnosticSink diagnostics)
    : config_(config),
      shell_(shell),
      invoke_key_(std::move(invoke_key)),
      diagnostics_(std::move(diagnostics)),
      http_(HttpScope::configured(config.api_base_url)) {}

Outcome Dispatcher::receive(std::string_view text, const Sender& sender, std::function<void(PageCall)> answer) {
  auto parsed = parse_bridge_message(text, invoke_key_);
  if (const auto* fault = std::get_if<MessageFault>(&parsed)) {
    if (diagnostics_) diagnostics_(std::string(describe(*fault)) + "\n");
    return Outcome::Dropped;
  }
  BridgeMessage& message = std::get<BridgeMessage>(parsed);
  if (message.cmd == initialized_command) return Outcome::Noted;

  const CallbackIds ids = *message.ids;
  ReplyFn reply = [ids, answer = std::move(answer)](Reply result) {
    answer(PageCall{result.ok ? ids.callback : ids.error, std::move(result.value)});
  };

  if (!is_app_local_page(sender.page_url)) {
    reply(Reply::reject(refusal::no_remote_scope(sender.page_url)));
  } else if (const Json* module = member(message.body, module_member)) {
    const Json* command = member(message.body, "message");
    if (!module->is_string()) {
      reply(Reply::reject(refusal::invalid_arguments(message.cmd, wrong(module_member, "a string"))));
    } else if (command == nullptr || !command->is_object()) {
      reply(Reply::reject(refusal::invalid_arguments(message.cmd, missing("message"))));
    } else {
      dispatch_module(module->get<std::string>(), *command, sender, std::move(reply));
    }
  } else if (message.cmd.starts_with("plugin:") && message.cmd.find('|') != std::string::npos) {
    const std::string_view plugin = std::string_view(message.cmd).substr(7, message.cmd.find('|') - 7);
    reply(Reply::reject(refusal::plugin_not_found(plugin)));
  } else {
    reply(Reply::reject(refusal::not_implemented));
  }
  return Outcome::Dispatched;
}

void Dispatcher::dispatch_module(const std::string& module, const Json& message, const Sender& sender, ReplyFn reply) {
  const Json* cmd = member(message, "cmd");
  if (module != "App" && module != "Window" && module != "Shell" && module != "Event" && module != "Notification" &&
      module != "Http") {
    return reply(Reply::reject(refusal::module_not_enabled(module)));
  }
  if (cmd == nullptr || !cmd->is_string()) {
    return reply(Reply::reject(refusal::invalid_arguments(module, missing("cmd"))));
  }
  const auto& name = cmd->get_ref<const std::string&>();
  if (module == "App") return app_command(name, std::move(reply));
  if (module == "Window") return window_command(name, message, sender, std::move(reply));
  if (module == "Shell") return shell_command(name, message, std::move(reply));
  if (module == "Event") return event_command(name, message, sender, std::move(reply));
  if (module == "Notification") return notification_command(name, std::move(reply));
  http_command(name, message, std::move(reply));
}

void Dispatcher::app_command(const std::string& cmd, ReplyFn reply) {
  if (cmd == "getAppVersion") return reply(Reply::resolve(std::string(config_.package.version_text)));
  if (cmd == "getAppName") return reply(Reply::resolve(std::string(config_.package.product_name)));
  if (cmd == "getWebKitGtkVersion") return reply(Reply::resolve(shell_.shell_version()));
  if (cmd == "show") return reply(Reply::reject(refusal::not_in_allowlist("app > show")));
  if (cmd == "hide") return reply(Reply::reject(refusal::not_in_allowlist("app > hide")));
  reply(Reply::reject(refusal::unknown_command("App", cmd)));
}

void Dispatcher::window_command(const std::string& cmd, const Json& message, const Sender& sender, ReplyFn reply) {
  if (cmd == "createWebview") return reply(Reply::reject(refusal::not_in_allowlist("window > create")));
  if (cmd != "manage") return reply(Reply::reject(refusal::unknown_command("Window", cmd)));

  const Json* data = member(message, "data");
  if (data == nullptr || !data->is_object())
    return reply(Reply::reject(refusal::invalid_arguments(cmd, missing("data"))));
  bool wrong_type = false;
  const auto label = optional_text(*data, "label", wrong_type);
  if (wrong_type) return reply(Reply::reject(refusal::invalid_arguments(cmd, wrong("label", "a string"))));
  if (label && !is_valid_window_label(*label)) return reply(Reply::reject(refusal::invalid_window_label));
  const Json* action = member(*data, "cmd");
  const Json* type = action != nullptr ? member(*action, "type") : nullptr;
  if (type == nullptr || !type->is_string()) {
    return reply(Reply::reject(refusal::invalid_arguments(cmd, missing("cmd.type"))));
  }
  const auto& type_name = type->get_ref<const std::string&>();
  if (!is_window_getter(type_name))
    return reply(Reply::reject(refusal::not_in_allowlist(window_allowlist_name(type_name))));

  const std::string& target = (label && !label->empty()) ? *label : sender.window_label;
  auto value = shell_.window_property(target, type_name);
  if (!value) return reply(Reply::reject(refusal::webview_not_found));
  reply(Reply::resolve(std::move(*value)));
}

void Dispatcher::shell_command(const std::string& cmd, const Json& message, ReplyFn reply) {
  if (cmd == "execute" || cmd == "executeAndReturn" || cmd == "stdinWrite" || cmd == "killChild") {
    return reply(Reply::reject(refusal::not_in_allowlist("shell > execute or shell > sidecar")));
  }
  if (cmd != "open") return reply(Reply::reject(refusal::unknown_command("Shell", cmd)));

  const Json* path = member(message, "path");
  if (path == nullptr) return reply(Reply::reject(refusal::invalid_arguments(cmd, missing("path"))));
  if (!path->is_string()) return reply(Reply::reject(refusal::invalid_arguments(cmd, wrong("path", "a string"))));
  bool wrong_type = false;
  const auto with = optional_text(message, "with", wrong_type);
  if (wrong_type) return reply(Reply::reject(refusal::invalid_arguments(cmd, wrong("with", "a string"))));

  const auto& target = path->get_ref<const std::string&>();
  if (!open_scope_.allows(target)) return reply(Reply::reject(refusal::open_scope_mismatch(open_scope_.pattern())));
  std::optional<std::vector<std::string>> program;
  if (with) {
    program = open_with_command(*with, target);
    if (!program) return reply(Reply::reject(refusal::unknown_program(*with)));
  }
  shell_.open_external(target, program, [reply = std::move(reply)](std::optional<std::string> failure) {
    reply(failure ? Reply::reject(*failure) : Reply::resolve(nullptr));
  });
}

void Dispatcher::event_command(const std::string& cmd, const Json& message, const Sender& sender, ReplyFn reply) {
  if (cmd != "listen" && cmd != "unlisten" && cmd != "emit") {
    return reply(Reply::reject(refusal::unknown_command("Event", cmd)));
  }
  const Json* event = member(message, "event");
  if (event == nullptr) return reply(Reply::reject(refusal::invalid_arguments(cmd, missing("event"))));
  if (!event->is_string()) return reply(Reply::reject(refusal::invalid_arguments(cmd, wrong("event", "a string"))));
  const auto& name = event->get_ref<const std::string&>();
  if (!is_valid_event_name(name)) return reply(Reply::reject(refusal::invalid_event_name));

  if (cmd == "unlisten") {
    const Json* id = member(message, "eventId");
    const auto listener = id != nullptr ? as_uint32(*id) : std::nullopt;
    if (!listener) return reply(Reply::reject(refusal::invalid_arguments(cmd, wrong("eventId", "a listener id"))));
    events_.unlisten(name, *listener);
    return reply(Reply::resolve(nullptr));
  }

  bool wrong_type = false;
  const auto window_label = optional_text(message, "windowLabel", wrong_type);
  if (wrong_type) return reply(Reply::reject(refusal::invalid_arguments(cmd, wrong("windowLabel", "a string"))));
  if (window_label && !is_valid_window_label(*window_label)) return reply(Reply::reject(refusal::invalid_window_label));

  if (cmd == "listen") {
    const Json* handler = member(message, "handler");
    const auto handler_id = handler != nullptr ? as_uint32(*handler) : std::nullopt;
    if (!handler_id) return reply(Reply::reject(refusal::invalid_arguments(cmd, wrong("handler", "a callback id"))));
    const std::uint32_t id =
        events_.listen(name, window_label.value_or(sender.window_label), sender.window_label, *handler_id);
    return reply(Reply::resolve(id));
  }

  const Json* payload = member(message, "payload");
  // The emitter is answered first: its promise settles before any listener runs.
  auto deliveries = events_.emit(name, window_label, payload != nullptr ? *payload : Json(nullptr));
  reply(Reply::resolve(nullptr));
  deliver_all(deliveries);
}

void Dispatcher::notification_command(const std::string& cmd, ReplyFn reply) {
  if (cmd == "notification") return reply(Reply::reject(refusal::not_in_allowlist("notification > all")));
  if (cmd == "requestNotificationPermission") return reply(Reply::resolve("denied"));
  if (cmd == "isNotificationPermissionGranted") return reply(Reply::resolve(false));
  reply(Reply::reject(refusal::unknown_command("Notification", cmd)));
}

void Dispatcher::http_command(const std::string& cmd, const Json& message, ReplyFn reply) {
  static const Json absent;
  const Json* options = member(message, "options");
  if (cmd == "createClient") return reply(http_.create_client(options != nullptr ? *options : absent));
  const Json* client = member(message, "client");
  if (cmd == "dropClient") return reply(http_.drop_client(client != nullptr ? *client : absent));
  if (cmd != "httpRequest") return reply(Reply::reject(refusal::unknown_command("Http", cmd)));
  // The request runs on a worker; its answer is handed back to the event loop.
  http_.request(client != nullptr ? *client : absent, options != nullptr ? *options : absent,
                [this, reply = std::move(reply)](Reply result) mutable {
                  shell_.run_on_main(
                      [reply = std::move(reply), result = std::move(result)]() mutable { reply(std::move(result)); });
                });
}

void Dispatcher::emit_window_event(std::string_view window_label, std::string_view event, const Json& payload) {
  deliver_all(events_.emit(event, std::string(window_label), payload));
}

void Dispatcher::page_replaced(std::string_view window_label) {
  events_.forget_page(window_label);
}

void Dispatcher::deliver_all(const std::vector<EventDelivery>& deliveries) {
  for (const auto& delivery : deliveries) shell_.deliver(delivery);
}

}  // namespace tolvex::core
