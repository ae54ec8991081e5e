/*
 * Picks a MIME type for a body served from the bundle. The body is checked against fixed-offset
 * magic numbers, then the start of its first 512 bytes is checked for XML, shebang or HTML text.
 * Only if that fails is the path's extension used, with "text/html" for anything unknown. SVG
 * paths skip sniffing and go straight to the extension.
 */
#include "core/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace tolvex::core {
namespace {

// One magic sequence that must appear at a byte offset from the start; the first match in table
// order wins.
struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view type;
};

using namespace std::string_view_literals;

// Fixed-offset magic numbers of common binary formats.
constexpr std::array signatures{
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{8, "WEBP"sv, "image/webp"},
    Signature{0, "BM"sv, "image/bmp"},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
    Signature{0, "II*\x00"sv, "image/tiff"},
    Signature{0, "MM\x00*"sv, "image/tiff"},
    Signature{4, "ftypavif"sv, "image/avif"},
    Signature{4, "ftypheic"sv, "image/heic"},
    Signature{0, "8BPS"sv, "image/vnd.adobe.photoshop"},
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "fLaC"sv, "audio/x-flac"},
    Signature{8, "WAVE"sv, "audio/x-wav"},
    Signature{0, "MThd"sv, "audio/midi"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{4, "ftypM4A"sv, "audio/mp4"},
    Signature{4, "ftypqt"sv, "video/quicktime"},
    Signature{4, "ftyp"sv, "video/mp4"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{8, "AVI "sv, "video/x-msvideo"},
    Signature{0, "FLV"sv, "video/x-flv"},
    Signature{0, "wOFF"sv, "application/font-woff"},
    Signature{0, "wOF2"sv, "application/font-woff"},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "application/font-sfnt"},
    Signature{0, "OTTO"sv, "application/font-sfnt"},
    Signature{0, "PK\x03\x04"sv, "application/zip"},
    Signature{0, "\x1F\x8B"sv, "application/gzip"},
    Signature{0, "BZh"sv, "application/x-bzip2"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
    Signature{0,
              "\xFD"
              "7zXZ\x00"sv,
              "application/x-xz"},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"},
    Signature{257, "ustar"sv, "application/x-tar"},
    Signature{0, "%PDF"sv, "application/pdf"},
    Signature{0, "{\\rtf"sv, "application/rtf"},
    Signature{0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage"},
    Signature{0,
              "\x7F"
              "ELF"sv,
              "application/x-executable"},
    Signature{0, "MZ"sv, "application/vnd.microsoft.portable-executable"},
    Signature{0,
              "\x00"
              "asm"sv,
              "application/wasm"},
    Signature{0, "SQLite format 3\x00"sv, "application/vnd.sqlite3"},
};

// Tag openings that mark HTML text, matched without regard to case after leading white space.
constexpr std::array html_openings{
    "<!doctype html"sv, "<html"sv, "<head"sv,  "<script"sv, "<iframe"sv, "<h1"sv,   "<div"sv, "<font"sv,
    "<table"sv,         "<a"sv,    "<style"sv, "<title"sv,  "<b"sv,      "<body"sv, "<br"sv,  "<p"sv,
    "<!--"sv,
};

// The size check prevents reading past the end; for example, a 5-byte magic at offset 257 needs at
// least 262 bytes.
bool starts_with_at(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view magic) {
  if (bytes.size() < offset + magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

// Leading spaces, tabs, newlines, carriage returns and form feeds are skipped first;
// all-whitespace or empty text is not HTML.
bool is_html_text(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r\f");
  if (first == std::string_view::npos) return false;
  text.remove_prefix(first);
  for (const std::string_view opening : html_openings) {
    // The text must be longer than the opening, so the character after it can be read.
    if (text.size() <= opening.size()) continue;
    const bool same = std::equal(opening.begin(), opening.end(), text.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    // The tag name must end here, or "<a" would also claim "<article".
    const char next = text[opening.size()];
    // A comment opening counts no matter what follows; a tag opening counts only when a space,
    // ">", tab, newline or carriage return comes next.
    if (same && (opening == "<!--" || next == ' ' || next == '>' || next == '\t' || next == '\n' || next == '\r')) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Order matters because the first match wins: the specific "ftyp" brands come before the bare
// "ftyp" entry, which matches any other brand.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes) {
  for (const Signature& sig : signatures) {
    if (starts_with_at(bytes, sig.offset, sig.magic)) return sig.type;
  }
  // The text checks look only at the first 512 bytes, so HTML openings found later are ignored.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 512));
  if (text.starts_with("<?xml")) return "text/xml";
  if (text.starts_with("#!")) return "text/x-shellscript";
  if (is_html_text(text)) return "text/html";
  return std::nullopt;
}

std::string_view content_type_for_extension(std::string_view path) {
  // The extension is whatever follows the last dot anywhere in the path; a dotless path is
  // compared whole, and names that are not in the table fall through to "text/html".
  const auto dot = path.rfind('.');
  const std::string_view ext = dot == std::string_view::npos ? path : path.substr(dot + 1);
  struct Row {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr std::array table{
      Row{"bin", "application/octet-stream"},
      Row{"css", "text/css"},
      Row{"less", "text/css"},
      Row{"sass", "text/css"},
      Row{"styl", "text/css"},
      Row{"csv", "text/csv"},
      Row{"html", "text/html"},
      Row{"ico", "image/vnd.microsoft.icon"},
      Row{"js", "text/javascript"},
      Row{"mjs", "text/javascript"},
      Row{"json", "application/json"},
      Row{"jsonld", "application/ld+json"},
      Row{"mp4", "video/mp4"},
      Row{"rtf", "application/rtf"},
      Row{"svg", "image/svg+xml"},
      Row{"txt", "text/plain"},
  };
  for (const Row& row : table) {
    if (row.extension == ext) return row.type;
  }
  return "text/html";
}

std::string_view choose_content_type(std::span<const std::uint8_t> bytes, std::string_view requested_path) {
  // An SVG beginning with "<?xml" would be sniffed as "text/xml", so SVG paths skip sniffing to
  // keep the "image/svg+xml" type.
  if (!requested_path.ends_with(".svg")) {
    const auto sniffed = sniff_content_type(bytes);
    if (sniffed && *sniffed != "text/plain") return *sniffed;
  }
  return content_type_for_extension(requested_path);
}

}  // namespace tolvex::core
