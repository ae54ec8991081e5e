// Feeds arbitrary messages to the bridge parser and the dispatcher. Even first bytes make the
// rest carry the right invoke key and callback ids when it is a JSON object, so that module
// dispatch is reached. A message is answered at most once, and exactly once when dispatched.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../tests/fake_shell.hpp"
#include "core/bridge_protocol.hpp"
#include "core/dispatcher.hpp"

namespace {

constexpr std::string_view key = "00112233445566778899aabbccddeeff";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvex::core;
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    Json message = Json::parse(text, nullptr, false);
    if (message.is_object()) {
      message[std::string(invoke_key_member)] = key;
      message["callback"] = 1;
      message["error"] = 2;
      text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
  }

  tolvex::test::FakeShell shell;
  Dispatcher dispatcher(host_config(), shell, std::string(key), {});
  int answers = 0;
  const Outcome outcome = dispatcher.receive(
      text, {"main", data[0] % 4 < 2 ? "tolvex://localhost/" : "https://evil.example/"}, [&](PageCall call) {
        ++answers;
        if (page_call_script(call).empty()) std::abort();
      });
  if (outcome == Outcome::Dispatched ? answers != 1 : answers != 0) std::abort();
  for (const auto& delivery : shell.delivered) {
    if (page_call_script({delivery.handler, delivery.event}).empty()) std::abort();
  }
  return 0;
}
