#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::core {

// One file of the front end, stored as a single Brotli stream.
struct BundleEntry {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
};

// Read-only table of the embedded front-end files, keyed by "/relative/path".
class Bundle {
 public:
  // `entries` must be sorted by key and outlive the bundle.
  explicit Bundle(std::span<const BundleEntry> entries) : entries_(entries) {}

  // The plain bytes of the file under `key`, or nothing when the key is absent or its stream
  // does not decompress.
  std::optional<std::vector<std::uint8_t>> read(std::string_view key) const;

  std::span<const BundleEntry> entries() const { return entries_; }

 private:
  std::span<const BundleEntry> entries_;
};

// Turns a candidate path into a bundle key: "/" and "\" both separate, empty and "."
// components drop out, ".." stays as it is.
std::string normalize_key(std::string_view path);

// Decompresses one Brotli stream; nothing when the stream is damaged or truncated.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

// The bundle compiled into this executable.
const Bundle& embedded_bundle();

// Content-security-policy source expressions ("'sha256-...'") of the bundle's scripts. They
// matter only when a policy is configured.
std::span<const std::string_view> embedded_script_hashes();

}  // namespace tolvex::core
