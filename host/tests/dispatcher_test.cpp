/*
 * Tests the Dispatcher, which takes page messages as JSON text carrying a per-run key and answers
 * through page calls that name a success or an error function. A Harness pairs a dispatcher with a
 * FakeShell, which records opened targets and delivered events, and collects the diagnostic lines.
 * The table test ties each command to an answer or a fixed refusal text. The other tests cover
 * origin checks, dropping messages with no key or with ids that cannot be answered, opening with a
 * program as an argument vector, the life of an HTTP client, event routing by window label, and
 * the script that delivers a page call.
 */
#include "core/dispatcher.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "core/bridge_protocol.hpp"
#include "core/refusals.hpp"
#include "fake_shell.hpp"

namespace {

using namespace tolvex::core;
using tolvex::test::FakeShell;

// 32 characters, ending in f; the key-drop test changes, removes or adds a last character.
constexpr std::string_view key = "0123456789abcdef0123456789abcdef";
// Two distinct ids, so each answer shows whether it went to the success function or the error
// function.
constexpr std::uint32_t success_id = 11;
constexpr std::uint32_t error_id = 22;

struct Harness {
  FakeShell shell;
  std::vector<std::string> diagnostics;
  // Diagnostic lines go into `diagnostics`, so tests can count them and check that the key never
  // appears.
  Dispatcher dispatcher{host_config(), shell, std::string(key),
                        [this](std::string_view line) { diagnostics.emplace_back(line); }};

  // Sends `message` as the bridge would and returns the page call it is answered with.
  std::optional<PageCall> send(Json message, std::string_view page_url = "tolvex://localhost/login") {
    // Every message gets the right key and both ids, so only the command decides the answer. The
    // default page is a client route that is still on the app origin.
    message[std::string(invoke_key_member)] = key;
    message["callback"] = success_id;
    message["error"] = error_id;
    return send_raw(message.dump(), page_url);
  }

  // Every message comes from the page labelled main. The answer sink fails the test if it is
  // called twice, and the outcome is kept for tests that expect no answer.
  std::optional<PageCall> send_raw(const std::string& text, std::string_view page_url = "tolvex://localhost/") {
    std::optional<PageCall> answer;
    last_outcome = dispatcher.receive(text, {"main", std::string(page_url)}, [&](PageCall call) {
      EXPECT_FALSE(answer) << "answered twice";
      answer = std::move(call);
    });
    return answer;
  }

  // Set by each send_raw; it tells a dropped message from a noted one when no answer comes.
  Outcome last_outcome{};
};

// Wraps a command in the module envelope: the outer cmd asks for module dispatch, the module
// member names the module, and message holds the command.
Json module(std::string_view name, Json command) {
  return Json{{"cmd", module_command}, {std::string(module_member), name}, {"message", std::move(command)}};
}

// Shorthand for the Window module's manage command; open below does the same for Shell's open.
Json manage(Json data) {
  return module("Window", {{"cmd", "manage"}, {"data", std::move(data)}});
}
Json open(std::string_view path) {
  return module("Shell", {{"cmd", "open"}, {"path", path}});
}

// resolves picks the expected id; value is the exact argument of the answer, either a result or a
// refusal text.
struct Case {
  std::string name;
  Json message;
  bool resolves;
  Json value;
};

// Keeps test listings readable and stable: gtest would otherwise dump the case's bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.message.dump();
}

std::string refused(std::string_view allowlist_name) {
  return refusal::not_in_allowlist(allowlist_name);
}

class DispatchTable : public testing::TestWithParam<Case> {};

// Every case must be answered exactly once. The id shows success or error, and the argument must
// equal the table's value.
TEST_P(DispatchTable, AnswersOrRefusesWithTheFixedText) {
  Harness harness;
  const auto answer = harness.send(GetParam().message);
  ASSERT_TRUE(answer) << "no answer";
  EXPECT_EQ(answer->function_id, GetParam().resolves ? success_id : error_id);
  EXPECT_EQ(answer->argument, GetParam().value);
}

// Every open target that falls outside the scope is refused with this same text, built from the
// scope pattern.
const std::string open_mismatch = refusal::open_scope_mismatch(open_scope_pattern);

INSTANTIATE_TEST_SUITE_P(
    Commands, DispatchTable,
    testing::Values(
        Case{"AppVersion", module("App", {{"cmd", "getAppVersion"}}), true, "1.0.0"},
        Case{"AppName", module("App", {{"cmd", "getAppName"}}), true, "Tolvex"},
        Case{"ShellVersion", module("App", {{"cmd", "getWebKitGtkVersion"}}), true, "2.50.6"},
        Case{"AppShow", module("App", {{"cmd", "show"}}), false, refused("app > show")},
        Case{"AppHide", module("App", {{"cmd", "hide"}}), false, refused("app > hide")},
        Case{"AppUnknown", module("App", {{"cmd", "exit"}}), false, refusal::unknown_command("App", "exit")},
        Case{"CreateWebview", module("Window", {{"cmd", "createWebview"}, {"data", Json::object()}}), false,
             refused("window > create")},
        Case{"GetterOfOwnWindow",
             manage({{"cmd", {{"type", "title"}}}}),
             true,
             {{"label", "main"}, {"getter", "title"}}},
        Case{"GetterWithEmptyLabel",
             manage({{"label", ""}, {"cmd", {{"type", "innerSize"}}}}),
             true,
             {{"label", "main"}, {"getter", "innerSize"}}},
        Case{"GetterWithLabel",
             manage({{"label", "main"}, {"cmd", {{"type", "availableMonitors"}}}}),
             true,
             {{"label", "main"}, {"getter", "availableMonitors"}}},
        Case{"GetterOfClosedWindow", manage({{"label", "other"}, {"cmd", {{"type", "title"}}}}), false,
             refusal::webview_not_found},
        Case{"GetterWithBadLabel", manage({{"label", "main window"}, {"cmd", {{"type", "title"}}}}), false,
             refusal::invalid_window_label},
        Case{"Setter", manage({{"cmd", {{"type", "setTitle"}, {"payload", "x"}}}}), false,
             refused("window > setTitle")},
        Case{"ToggleMaximize", manage({{"cmd", {{"type", "internalToggleMaximize"}}}}), false,
             refused("window > maximize and window > unmaximize")},
        Case{"ToggleDevtools", manage({{"cmd", {{"type", "internalToggleDevtools"}}}}), false, refused("devtools")},
        Case{"UnknownType", manage({{"cmd", {{"type", "explode"}}}}), false, refused("window")},
        Case{"Execute", module("Shell", {{"cmd", "execute"}, {"program", "sh"}}), false,
             refused("shell > execute or shell > sidecar")},
        Case{"ExecuteAndReturn", module("Shell", {{"cmd", "executeAndReturn"}}), false,
             refused("shell > execute or shell > sidecar")},
        Case{"StdinWrite", module("Shell", {{"cmd", "stdinWrite"}}), false,
             refused("shell > execute or shell > sidecar")},
        Case{"KillChild", module("Shell", {{"cmd", "killChild"}}), false,
             refused("shell > execute or shell > sidecar")},
        Case{"OpenHttps", open("https://ab"), true, nullptr},
        Case{"OpenMailto", open("mailto:someone@example.org"), true, nullptr},
        Case{"OpenTel", open("tel:0123456"), true, nullptr},
        Case{"OpenUnicodeWord", open("https://ünïcode.example"), true, nullptr},
        Case{"OpenOneWordCharacter", open("https://a"), false, open_mismatch},
        Case{"OpenCapitalScheme", open("HTTPS://example.org"), false, open_mismatch},
        Case{"OpenFile", open("file:///etc/passwd"), false, open_mismatch},
        Case{"OpenJavascript", open("javascript:alert(1)"), false, open_mismatch},
        Case{"OpenNoWordAfterScheme", open("https://-x.example"), false, open_mismatch},
        Case{"OpenWithKnownProgram",
             module("Shell", {{"cmd", "open"}, {"path", "https://example.org"}, {"with", "FireFox"}}), true, nullptr},
        Case{"OpenWithUnknownProgram",
             module("Shell", {{"cmd", "open"}, {"path", "https://example.org"}, {"with", "sh"}}), false,
             refusal::unknown_program("sh")},
        Case{"OpenWithoutPath", module("Shell", {{"cmd", "open"}}), false,
             refusal::invalid_arguments("open", "missing field `path`")},
        Case{"ListenBadName", module("Event", {{"cmd", "listen"}, {"event", "a b"}, {"handler", 5}}), false,
             refusal::invalid_event_name},
        Case{"EmitBadLabel", module("Event", {{"cmd", "emit"}, {"event", "ok"}, {"windowLabel", "no.dots"}}), false,
             refusal::invalid_window_label},
        Case{"EmitToNobody", module("Event", {{"cmd", "emit"}, {"event", "tolvex://x_y-z"}}), true, nullptr},
        Case{"Notification", module("Notification", {{"cmd", "notification"}, {"options", {{"title", "x"}}}}), false,
             refused("notification > all")},
        Case{"NotificationPermission", module("Notification", {{"cmd", "requestNotificationPermission"}}), true,
             "denied"},
        Case{"NotificationGranted", module("Notification", {{"cmd", "isNotificationPermissionGranted"}}), true, false},
        Case{"UnknownModule", module("Fs", {{"cmd", "readFile"}}), false, refusal::module_not_enabled("Fs")},
        Case{"Plugin", Json{{"cmd", "plugin:fs|read"}}, false, "plugin fs not found"},
        Case{"PluginWithoutBar", Json{{"cmd", "plugin:fs"}}, false, "not implemented"},
        Case{"OwnCommand", Json{{"cmd", "greet"}, {"name", "x"}}, false, "not implemented"}),
    [](const auto& test) { return test.param.name; });

// Fixes the refusal texts: module_not_enabled and plugin_not_found word for word, and
// not_in_allowlist only by its prefix and its closing parenthesis.
TEST(Dispatcher, RefusalTextsReadAsWritten) {
  EXPECT_EQ(refusal::module_not_enabled("Fs"),
            "The `Fs` module is not enabled. You must enable one of its APIs in the allowlist.");
  EXPECT_EQ(refusal::not_in_allowlist("app > show").rfind("'app > show' not in the allowlist (", 0), 0u);
  EXPECT_TRUE(refusal::not_in_allowlist("app > show").ends_with(")"));
  EXPECT_EQ(refusal::plugin_not_found("fs"), "plugin fs not found");
}

// Lookalike hosts, a user-info form, about:blank and an empty URL are each refused with a text
// that holds the URL. The four local forms, with or without a slash, query or fragment, count as
// the app's own page.
TEST(Dispatcher, RefusesEveryCommandFromAnotherOrigin) {
  for (const std::string_view url :
       {"https://evil.example/", "tolvex://localhost.evil.example/", "about:blank", "tolvex://localhost@evil/", ""}) {
    Harness harness;
    const auto answer = harness.send(module("App", {{"cmd", "getAppVersion"}}), url);
    ASSERT_TRUE(answer) << url;
    EXPECT_EQ(answer->function_id, error_id) << url;
    EXPECT_EQ(answer->argument, refusal::no_remote_scope(url));
  }
  for (const std::string_view url :
       {"tolvex://localhost", "tolvex://localhost/", "tolvex://localhost?x", "tolvex://localhost/manage-users#top"}) {
    EXPECT_TRUE(is_app_local_page(url)) << url;
  }
}

TEST(Dispatcher, DropsMessagesWithoutTheKeyWithOneLineAndNoAnswer) {
  const Json command = module("App", {{"cmd", "getAppVersion"}});
  // Builds the version request with both ids and, unless the value given is null, a key member;
  // null leaves the key out.
  auto with = [&](const Json& key_value) {
    Json message = command;
    message["callback"] = 1;
    message["error"] = 2;
    if (!key_value.is_null()) message[std::string(invoke_key_member)] = key_value;
    return message.dump();
  };
  // The key minus its last character: with 0 appended it differs only in the last place, because
  // the key ends in f.
  const std::string almost(key.substr(0, key.size() - 1));
  // Nine near misses: no key, a wrong last character, one character short, one character long, a
  // number, an array holding the key, text that is not JSON, a JSON array, and the key as a bare
  // JSON string. Each is dropped without an answer and leaves exactly one line, ending in a
  // newline and never containing the key.
  for (const std::string& text : {with(nullptr), with(almost + "0"), with(almost), with(std::string(key) + "0"),
                                  with(12), with(Json::array({std::string(key)})), std::string("not json"),
                                  std::string("[]"), Json(std::string(key)).dump()}) {
    Harness harness;
    EXPECT_FALSE(harness.send_raw(text)) << text;
    EXPECT_EQ(harness.last_outcome, Outcome::Dropped) << text;
    ASSERT_EQ(harness.diagnostics.size(), 1u) << text;
    EXPECT_TRUE(harness.diagnostics[0].ends_with("\n"));
    EXPECT_EQ(harness.diagnostics[0].find(key), std::string::npos) << "the key must never be logged";
  }
}

// The page's load notice carries the key and is noted quietly, with no answer and no diagnostic
// line.
TEST(Dispatcher, NotesThePageLoadWithoutAnswering) {
  Harness harness;
  const Json notice{{std::string(invoke_key_member), key}, {"cmd", "__initialized"}, {"url", "tolvex://localhost/"}};
  EXPECT_FALSE(harness.send_raw(notice.dump()));
  EXPECT_EQ(harness.last_outcome, Outcome::Noted);
  EXPECT_TRUE(harness.diagnostics.empty());
}

// Id sets the dispatcher cannot answer with: none, no error id, a negative id, a fraction, a
// string, and 4294967296, one past the largest 32-bit value. Each message is dropped.
TEST(Dispatcher, DropsAMessageWhoseCallbackIdsCannotBeAnswered) {
  for (const Json& ids : {Json::object(), Json{{"callback", 1}}, Json{{"callback", -1}, {"error", 2}},
                          Json{{"callback", 1.5}, {"error", 2}}, Json{{"callback", "1"}, {"error", 2}},
                          Json{{"callback", 4294967296.0}, {"error", 2}}}) {
    Harness harness;
    Json message = ids;
    message["cmd"] = "greet";
    message[std::string(invoke_key_member)] = key;
    EXPECT_FALSE(harness.send_raw(message.dump())) << ids;
    EXPECT_EQ(harness.last_outcome, Outcome::Dropped);
  }
}

// With a named program the shell gets an argument vector, the program's command and then the
// target, so the space in the URL stays within one argument. Without one, no program is set and
// only the target is passed. A failure text from the shell becomes the error argument.
TEST(Dispatcher, OpensTheTargetWithTheNamedProgramAsAnArgumentVector) {
  Harness harness;
  harness.send(module("Shell", {{"cmd", "open"}, {"path", "https://example.org/a b"}, {"with", "Google Chrome"}}));
  harness.send(open("mailto:x@example.org"));
  ASSERT_EQ(harness.shell.opened.size(), 2u);
  EXPECT_EQ(harness.shell.opened[0].program, (std::vector<std::string>{"google-chrome", "https://example.org/a b"}));
  EXPECT_FALSE(harness.shell.opened[1].program);
  EXPECT_EQ(harness.shell.opened[1].target, "mailto:x@example.org");

  harness.shell.open_failure = "no handler";
  const auto answer = harness.send(open("tel:123"));
  EXPECT_EQ(answer->function_id, error_id);
  EXPECT_EQ(answer->argument, "no handler");
}

// A refused open, an unknown program and a bad event name leave no opened target and no listener
// behind.
TEST(Dispatcher, RefusedCommandsHaveNoEffect) {
  Harness harness;
  harness.send(open("file:///etc/passwd"));
  harness.send(module("Shell", {{"cmd", "open"}, {"path", "https://example.org"}, {"with", "bash"}}));
  harness.send(module("Event", {{"cmd", "listen"}, {"event", "bad name"}, {"handler", 1}}));
  EXPECT_TRUE(harness.shell.opened.empty());
  EXPECT_EQ(harness.dispatcher.events().size(), 0u);
}

// createClient answers with an unsigned id. After dropClient answers null, a request through that
// id gets the missing-client refusal, and an unknown Http command is refused by name.
TEST(Dispatcher, RoutesHttpCommandsThroughTheClientTable) {
  Harness harness;
  const auto created = harness.send(module("Http", {{"cmd", "createClient"}, {"options", {{"maxRedirections", 3}}}}));
  ASSERT_EQ(created->function_id, success_id);
  const Json client = created->argument;
  ASSERT_TRUE(client.is_number_unsigned());

  // A loopback port outside the configured scope, so the request is answered with the out-of-scope
  // refusal.
  const std::string outside = "http://127.0.0.1:9/";
  const Json request{{"method", "GET"}, {"url", outside}};
  const auto refused = harness.send(module("Http", {{"cmd", "httpRequest"}, {"client", client}, {"options", request}}));
  EXPECT_EQ(refused->argument, refusal::url_out_of_scope(outside));

  EXPECT_EQ(harness.send(module("Http", {{"cmd", "dropClient"}, {"client", client}}))->argument, nullptr);
  const auto dropped = harness.send(module("Http", {{"cmd", "httpRequest"}, {"client", client}, {"options", request}}));
  EXPECT_EQ(dropped->function_id, error_id);
  EXPECT_EQ(dropped->argument, refusal::http_client_missing);
  EXPECT_EQ(harness.send(module("Http", {{"cmd", "fetch"}}))->argument, refusal::unknown_command("Http", "fetch"));
}

// All listeners are registered from page main. A listener given no windowLabel is bound to main,
// so an emit to main reaches 100 and an emit to other reaches 200. An emit without a label reaches
// every ping listener, and an unknown label reaches none.
TEST(Events, ReachListenersOfTheNamedWindowOrAllOfThem) {
  Harness harness;
  auto listen = [&](std::string_view event, std::optional<std::string_view> window, std::uint32_t handler) {
    Json command{{"cmd", "listen"}, {"event", event}, {"handler", handler}};
    if (window) command["windowLabel"] = *window;
    const auto answer = harness.send(module("Event", command));
    EXPECT_EQ(answer->function_id, success_id);
    return answer->argument.get<std::uint32_t>();
  };
  auto emit = [&](std::string_view event, std::optional<std::string_view> window) {
    harness.shell.delivered.clear();
    Json command{{"cmd", "emit"}, {"event", event}, {"payload", {{"n", 1}}}};
    if (window) command["windowLabel"] = *window;
    EXPECT_EQ(harness.send(module("Event", command))->function_id, success_id);
    std::vector<std::uint32_t> handlers;
    for (const auto& delivery : harness.shell.delivered) handlers.push_back(delivery.handler);
    return handlers;
  };

  const auto in_main = listen("ping", std::nullopt, 100);
  listen("ping", "other", 200);
  listen("pong", std::nullopt, 300);
  EXPECT_NE(in_main, 0u);

  EXPECT_EQ(emit("ping", std::nullopt), (std::vector<std::uint32_t>{100, 200}));
  EXPECT_EQ(emit("ping", "main"), (std::vector<std::uint32_t>{100}));
  EXPECT_EQ(emit("ping", "other"), (std::vector<std::uint32_t>{200}));
  EXPECT_EQ(emit("ping", "nowhere"), (std::vector<std::uint32_t>{}));

  emit("ping", "main");
  ASSERT_EQ(harness.shell.delivered.size(), 1u);
  EXPECT_EQ(harness.shell.delivered[0].page_label, "main");
  EXPECT_EQ(harness.shell.delivered[0].event,
            (Json{{"event", "ping"}, {"windowLabel", "main"}, {"payload", {{"n", 1}}}}));

  // Unlisten with the id that listen returned removes only that listener.
  harness.send(module("Event", {{"cmd", "unlisten"}, {"event", "ping"}, {"eventId", in_main}}));
  EXPECT_EQ(emit("ping", std::nullopt), (std::vector<std::uint32_t>{200}));

  // Every listener here was registered from page main, so replacing that page drops the rest, both
  // 200 for other and 300 for pong.
  harness.dispatcher.page_replaced("main");
  EXPECT_EQ(harness.dispatcher.events().size(), 0u);
}

// Host window events reach listeners of the window they name: resized for main reaches handler 7,
// and resized for other reaches nothing. The created and file-drop names must also pass the same
// name check as page events.
TEST(Events, HostWindowEventsGoToTheWindowTheyConcern) {
  Harness harness;
  harness.send(module("Event", {{"cmd", "listen"}, {"event", window_event::resized}, {"handler", 7}}));
  harness.dispatcher.emit_window_event("main", window_event::resized, {{"width", 800}, {"height", 600}});
  harness.dispatcher.emit_window_event("other", window_event::resized, nullptr);
  ASSERT_EQ(harness.shell.delivered.size(), 1u);
  EXPECT_EQ(harness.shell.delivered[0].handler, 7u);
  for (const auto name : {window_event::created, window_event::file_drop, window_event::file_drop_cancelled}) {
    EXPECT_TRUE(is_valid_event_name(name)) << name;
  }
}

TEST(PageCallScript, CallsThePageFunctionOrWarns) {
  const std::string script = page_call_script({42, Json{{"text", "</script>\u2028é"}}});
  EXPECT_NE(script.find("window[\"_42\"]"), std::string::npos);
  EXPECT_NE(script.find("console.warn"), std::string::npos);
  EXPECT_EQ(script.find("\u2028"), std::string::npos) << "non-ASCII must be escaped";
  EXPECT_NE(script.find(R"(\u2028\u00e9")"), std::string::npos);
}

}  // namespace
