#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tolvex::core {

// Recognises a file by its leading bytes (magic numbers, HTML, XML and script text).
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes);

// The type for the text after the last "." of `path` (all of `path` when it has none).
std::string_view content_type_for_extension(std::string_view path);

// Signature first, then extension; a path ending in ".svg" skips the signature.
std::string_view choose_content_type(std::span<const std::uint8_t> bytes, std::string_view requested_path);

}  // namespace tolvex::core
