#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/json.hpp"

namespace tolvex::core {

// Names shared by the bridge script and the host. The two member names start with "__" so
// that no command argument can collide with them.
inline constexpr std::string_view invoke_key_member = "__tolvexInvokeKey";
inline constexpr std::string_view module_member = "__tolvexModule";
inline constexpr std::string_view module_command = "tolvex";
inline constexpr std::string_view initialized_command = "__initialized";
// The name under window.webkit.messageHandlers that the bridge posts to.
inline constexpr std::string_view message_handler_name = "tolvexBridge";

struct CallbackIds {
  std::uint32_t callback;
  std::uint32_t error;
};

// One message from the page that carried the right invoke key.
struct BridgeMessage {
  std::string cmd;
  // Absent only on the page-load notice, which is never answered.
  std::optional<CallbackIds> ids;
  Json body;
};

enum class MessageFault { NotAnObject, WrongInvokeKey, NoCommand, NoCallbackIds };

// Reads one message. `invoke_key` is compared in constant time.
std::variant<BridgeMessage, MessageFault> parse_bridge_message(std::string_view text, std::string_view invoke_key);

std::string_view describe(MessageFault fault);

// Reads a JSON number that is a whole number in 0..2^32-1.
std::optional<std::uint32_t> as_uint32(const Json& value);

}  // namespace tolvex::core
