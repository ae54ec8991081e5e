/*
 * Reads files from the sorted table of Brotli-compressed front-end entries. A key is found by
 * binary search and its stream is decoded in full; otherwise nothing is returned. normalize_key
 * turns request candidates into the "/a/b" form used for keys.
 */
#include "core/bundle.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace tolvex::core {

std::optional<std::vector<std::uint8_t>> Bundle::read(std::string_view key) const {
  // lower_bound needs the entries sorted by key; with an unsorted table, present keys can be
  // missed.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const BundleEntry& e, std::string_view k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return std::nullopt;
  return brotli_decompress(it->compressed);
}

// Examples: "assets//./app.js" gives "/assets/app.js", "a\\..\\b" gives "/a/../b", and "" gives
// "/".
std::string normalize_key(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  // Using <= makes the loop handle the last component; find_first_of returns npos there, and min
  // clamps it to the path's end.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") {
      key += '/';
      key += component;
    }
    start = end + 1;
  }
  return key.empty() ? std::string("/") : key;
}

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
  using DecoderPtr = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;
  DecoderPtr decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> out;
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  // Output is decoded 16 KiB at a time and appended after each call, including calls that end in
  // an error.
  std::uint8_t buffer[16384];
  for (;;) {
    std::size_t available_out = sizeof buffer;
    std::uint8_t* next_out = buffer;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.insert(out.end(), buffer, next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Trailing bytes after the end of the stream mean the entry is not one clean stream.
        if (available_in != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      // All input has already been supplied, so a request for more input means the stream is
      // truncated.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace tolvex::core
