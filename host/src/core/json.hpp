#pragma once

#include <nlohmann/json.hpp>

namespace tolvex::core {

// Members keep the order the page wrote them in, so query pairs, headers and form parts are
// sent in that order.
using Json = nlohmann::ordered_json;

// JSON text that is also a valid script literal: non-ASCII is escaped and invalid UTF-8 is
// replaced instead of throwing.
std::string to_script_literal(const Json& value);

}  // namespace tolvex::core
