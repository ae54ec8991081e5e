#pragma once

#include <string>
#include <string_view>

// Writing JSON text straight into a buffer, for the one answer that is large: the user
// list. Building a document tree for a thousand records and then printing it costs
// several times more than the rest of the request together.
namespace tolvex::accounts::core {

// Appends `utf8` as a JSON string literal: quotes, backslashes and control characters
// escaped, other characters as themselves. Malformed UTF-8 (which only a row written by
// another tool could hold) becomes U+FFFD, so the output is always valid JSON.
void append_json_string(std::string& out, std::string_view utf8);

}  // namespace tolvex::accounts::core
