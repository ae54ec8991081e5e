/*
 * Byte-level text helpers: percent-decoding and turning arbitrary bytes into valid UTF-8.
 * utf8_lossy and utf8_char_length both rest on valid_sequence_length, which checks one sequence at
 * the start of its input. utf8_lossy copies each valid sequence and writes one replacement
 * character for each maximal invalid prefix. It then advances by the byte count reported in every
 * case.
 */
#include "core/text_codec.hpp"

#include <optional>

namespace tolvex::core {
namespace {

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at the start of `s`, or 0 with `consumed` set to the
// length of the maximal invalid prefix (the WHATWG "maximal subpart" rule).
std::size_t valid_sequence_length(std::string_view s, std::size_t& consumed) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  // Every caller passes a non-empty view; byte(0) on an empty one would read past the end.
  if (lead < 0x80) return consumed = 1;
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  // C0 and C1 are rejected below, because they could only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    // E0 needs a second byte of at least A0 to exclude overlong forms, and ED needs at most 9F to
    // exclude surrogates. F0 and F4 below keep four-byte sequences between U+10000 and U+10FFFF.
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    consumed = 1;
    return 0;
  }
  std::size_t i = 1;
  for (; i <= needed; ++i) {
    // Example: E0 80 fails at i = 1 (80 is below A0), so only E0 is replaced, and 80 then becomes
    // a second replacement. E2 82 followed by the end of input runs out at i = 2, and both bytes
    // become a single replacement.
    if (i >= s.size() || byte(i) < lower || byte(i) > upper) {
      consumed = i;
      return 0;
    }
    // The narrowed bounds apply only to the byte right after the lead.
    lower = 0x80;
    upper = 0xBF;
  }
  return consumed = needed + 1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" needs two more characters after it; "%4" at the end or "%zz" is copied literally, byte
    // by byte.
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_value(text[i + 1]);
      const auto low = hex_value(text[i + 2]);
      if (high && low) {
        out.push_back(static_cast<char>(*high * 16 + *low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t consumed = 0;
    if (valid_sequence_length(bytes, consumed) > 0) {
      out.append(bytes.substr(0, consumed));
    } else {
      out.append(replacement_character);
    }
    bytes.remove_prefix(consumed);
  }
  return out;
}

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
  return utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::size_t utf8_char_length(std::string_view text) {
  // An empty view counts as 1 so callers that step by this length always advance.
  if (text.empty()) return 1;
  std::size_t consumed = 0;
  valid_sequence_length(text, consumed);
  return consumed;
}

}  // namespace tolvex::core
