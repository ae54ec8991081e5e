#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolvex::core {

// Decodes %XX escapes into raw bytes; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// Turns arbitrary bytes into valid UTF-8, replacing each maximal invalid subsequence by U+FFFD.
std::string utf8_lossy(std::span<const std::uint8_t> bytes);
std::string utf8_lossy(std::string_view bytes);

// Byte length of the UTF-8 sequence starting at text[0] (1 for an empty or invalid start).
std::size_t utf8_char_length(std::string_view text);

}  // namespace tolvex::core
