#pragma once

#include <cstddef>
#include <string_view>

// Field rules shared with the desktop client: where the client checks a value itself,
// the service must accept everything the client lets through, so whitespace and
// lengths are counted the way the client's web engine counts them.
namespace tolvex::accounts::core {

// The web engine's `\s` set: ASCII space and controls \t \n \v \f \r, NBSP, BOM,
// the Unicode space separators, and the line and paragraph separators.
bool is_js_whitespace(char32_t code_point);

// True when nothing but JS whitespace is left after trimming.
bool is_blank(std::string_view utf8);

// The client's pattern ^[^\s@]+@[^\s@]+\.[^\s@]+$ over the whole text.
bool is_valid_email(std::string_view utf8);

// C0 controls and DEL; names and addresses never need them and they corrupt logs and tables.
bool has_control_characters(std::string_view utf8);

// Lengths as the client's web engine counts them (UTF-16 code units) and as people do.
std::size_t utf16_length(std::string_view utf8);
std::size_t code_point_count(std::string_view utf8);

}  // namespace tolvex::accounts::core
