/*
 * Formats one access-log line: time, remote address or "-", method, path, status and body size,
 * separated by spaces. Each text field is cut at a fixed length and escaped byte by byte.
 */
#include "core/request_log.hpp"

#include <cstdio>

#include "core/envelope.hpp"

namespace tolvex::accounts::core {
namespace {

// The cut happens before escaping, so a logged field can still grow to four times this length.
constexpr std::size_t longest_logged_field = 200;

void append_escaped(std::string& line, std::string_view field) {
  const bool cut = field.size() > longest_logged_field;
  if (cut) field = field.substr(0, longest_logged_field);
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    // Space, control bytes, DEL, non-ASCII and backslash become \xHH. A newline becomes \x0A and a
    // space \x20, so fields stay one per gap, and an escaped backslash keeps the escapes
    // unambiguous.
    if (byte < 0x21 || byte > 0x7E || c == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  if (cut) line += "...";
}

}  // namespace

std::string request_log_line(const RequestLogEntry& entry) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(entry.at.time_since_epoch()).count();
  std::string line = iso8601_utc(seconds);
  line += ' ';
  // An empty address is logged as "-" so every line has the same number of fields.
  append_escaped(line, entry.remote_address.empty() ? "-" : entry.remote_address);
  line += ' ';
  append_escaped(line, entry.method);
  line += ' ';
  append_escaped(line, entry.path);
  line += ' ';
  line += std::to_string(entry.status);
  line += ' ';
  line += std::to_string(entry.body_bytes);
  line += '\n';
  return line;
}

}  // namespace tolvex::accounts::core
