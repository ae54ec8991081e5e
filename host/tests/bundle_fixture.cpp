/*
 * Builds test bundles from plain texts. Each text is brotli-compressed, the keys stay in the map's
 * sorted order, and an entry named as damaged keeps only half of its stream.
 */
#include "bundle_fixture.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <stdexcept>

namespace tolvex::test {

std::vector<std::uint8_t> brotli_compress(const std::string& plain) {
  // The encoder's bound plus slack sizes the buffer; the encoder writes the real length back into
  // size, which then trims it.
  std::size_t size = BrotliEncoderMaxCompressedSize(plain.size()) + 16;
  std::vector<std::uint8_t> out(size);
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const std::uint8_t*>(plain.data()), &size, out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

BundleFixture::BundleFixture(const std::map<std::string, std::string>& files, const std::vector<std::string>& damaged) {
  for (const auto& [key, text] : files) {  // std::map keeps the keys sorted, as the bundle needs
    keys_.push_back(key);
    auto stream = brotli_compress(text);
    if (std::find(damaged.begin(), damaged.end(), key) != damaged.end()) {
      stream.resize(stream.size() / 2);
    }
    streams_.push_back(std::move(stream));
  }
  // Entries are formed only after keys_ and streams_ have stopped growing, pairing each key with
  // its stream by index.
  for (std::size_t i = 0; i < keys_.size(); ++i) entries_.push_back({keys_[i], streams_[i]});
  bundle_ = core::Bundle(entries_);
}

}  // namespace tolvex::test
