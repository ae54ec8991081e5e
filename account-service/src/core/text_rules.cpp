#include "core/text_rules.hpp"

#include <algorithm>
#include <cstdint>

namespace tolvex::accounts::core {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

// Decodes one UTF-8 sequence starting at `pos` and advances it. Bodies reach us through
// a JSON parser that rejects malformed UTF-8, so a stray byte only ever comes from a
// caller of these functions; it decodes to U+FFFD and never reads past the end.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<std::uint8_t>(text[pos++]);
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07u;
  } else {
    return replacement_character;
  }
  for (std::size_t i = 0; i < extra; ++i) {
    if (pos >= text.size()) return replacement_character;
    const auto byte = static_cast<std::uint8_t>(text[pos]);
    if ((byte & 0xC0) != 0x80) return replacement_character;
    cp = (cp << 6) | (byte & 0x3Fu);
    ++pos;
  }
  return cp;
}

template <class Visit>
void for_each_code_point(std::string_view text, Visit visit) {
  std::size_t pos = 0;
  while (pos < text.size()) visit(next_code_point(text, pos));
}

}  // namespace

bool is_js_whitespace(char32_t cp) {
  switch (cp) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

bool is_blank(std::string_view utf8) {
  bool blank = true;
  for_each_code_point(utf8, [&](char32_t cp) { blank = blank && is_js_whitespace(cp); });
  return blank;
}

bool is_valid_email(std::string_view utf8) {
  bool has_whitespace = false;
  for_each_code_point(utf8, [&](char32_t cp) { has_whitespace = has_whitespace || is_js_whitespace(cp); });
  if (has_whitespace) return false;
  const auto at = utf8.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  const auto domain = utf8.substr(at + 1);
  if (domain.find('@') != std::string_view::npos || domain.size() < 3) return false;
  // Some dot must have at least one character on each side within the domain part.
  return domain.substr(1, domain.size() - 2).find('.') != std::string_view::npos;
}

bool has_control_characters(std::string_view utf8) {
  return std::any_of(utf8.begin(), utf8.end(), [](char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for_each_code_point(utf8, [&](char32_t cp) { units += cp > 0xFFFF ? 2 : 1; });
  return units;
}

std::size_t code_point_count(std::string_view utf8) {
  std::size_t count = 0;
  for_each_code_point(utf8, [&](char32_t) { ++count; });
  return count;
}

}  // namespace tolvex::accounts::core
