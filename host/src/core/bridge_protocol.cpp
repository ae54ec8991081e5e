/*
 * Validates and decodes one text message posted by the page's bridge script. The text must be a
 * JSON object holding the invoke key, a string command and two callback ids, which may be absent
 * only on the load notice. The key is removed before the body is passed on. Also holds the
 * JSON-to-script encoding that the injected script uses.
 */
#include "core/bridge_protocol.hpp"

#include <cmath>
#include <limits>

namespace tolvex::core {
namespace {

// Unequal lengths return at once. Otherwise every byte is XORed and ORed into one accumulator, so
// the time taken does not depend on where the first mismatch is.
bool same_key(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return difference == 0;
}

}  // namespace

std::string to_script_literal(const Json& value) {
  return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

// Examples: 7 gives 7, 3.0 gives 3, while 3.5, -1 and 4294967296 give nothing. Strings and
// booleans always give nothing.
std::optional<std::uint32_t> as_uint32(const Json& value) {
  constexpr auto max = std::numeric_limits<std::uint32_t>::max();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= max) return static_cast<std::uint32_t>(number);
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number <= static_cast<std::int64_t>(max)) return static_cast<std::uint32_t>(number);
  } else if (value.is_number_float()) {
    const double number = value.get<double>();
    // The upper bound is compared as a double; max converts exactly, so 4294967295.0 is accepted.
    if (number >= 0 && number <= max && std::trunc(number) == number) return static_cast<std::uint32_t>(number);
  }
  return std::nullopt;
}

std::variant<BridgeMessage, MessageFault> parse_bridge_message(std::string_view text, std::string_view invoke_key) {
  Json body = Json::parse(text, nullptr, false);
  if (!body.is_object()) return MessageFault::NotAnObject;
  const auto key = body.find(invoke_key_member);
  if (key == body.end() || !key->is_string() || !same_key(key->get_ref<const std::string&>(), invoke_key)) {
    return MessageFault::WrongInvokeKey;
  }
  // Removing the key here means no later handler ever receives it in a command body.
  body.erase(std::string(invoke_key_member));

  const auto cmd = body.find("cmd");
  if (cmd == body.end() || !cmd->is_string()) return MessageFault::NoCommand;
  BridgeMessage message{.cmd = cmd->get<std::string>(), .ids = std::nullopt, .body = {}};

  const auto callback = body.find("callback");
  const auto error = body.find("error");
  // Both ids must be present and valid; if either is bad, the ids are left absent instead of being
  // kept half-filled.
  if (callback != body.end() && error != body.end()) {
    const auto callback_id = as_uint32(*callback);
    const auto error_id = as_uint32(*error);
    if (callback_id && error_id) message.ids = CallbackIds{*callback_id, *error_id};
  }
  // Only the load notice may come without ids, and it is never answered.
  if (!message.ids && message.cmd != initialized_command) return MessageFault::NoCallbackIds;
  message.body = std::move(body);
  return message;
}

std::string_view describe(MessageFault fault) {
  switch (fault) {
    case MessageFault::NotAnObject:
      return "a bridge message that is not a JSON object was dropped";
    case MessageFault::WrongInvokeKey:
      return "a bridge message without the right invoke key was dropped";
    case MessageFault::NoCommand:
      return "a bridge message without a command was dropped";
    case MessageFault::NoCallbackIds:
      return "a bridge message without callback ids was dropped";
  }
  // Reached only for values outside the four enumerators.
  return "a bridge message was dropped";
}

}  // namespace tolvex::core
