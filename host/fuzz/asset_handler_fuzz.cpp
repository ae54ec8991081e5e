// Feeds arbitrary URLs to the asset handler over a small bundle: it must always answer
// (there is a page) and never crash.
#include <brotli/encode.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_handler.hpp"
#include "core/host_config.hpp"

namespace {

std::vector<std::uint8_t> compress(std::string_view plain) {
  std::size_t size = BrotliEncoderMaxCompressedSize(plain.size()) + 16;
  std::vector<std::uint8_t> out(size);
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                        reinterpret_cast<const std::uint8_t*>(plain.data()), &size, out.data());
  out.resize(size);
  return out;
}

const tolvex::core::Bundle& bundle() {
  static const std::vector<std::uint8_t> script = compress("console.log(1)");
  static const std::vector<std::uint8_t> page = compress("<!doctype html><div id=\"root\"></div>");
  static const std::vector<std::uint8_t> damaged = [] {
    auto s = compress("<!doctype html>");
    s.resize(s.size() / 2);
    return s;
  }();
  static const tolvex::core::BundleEntry entries[] = {
      {"/assets/app.js", script}, {"/broken.html", damaged}, {"/index.html", page}};
  static const tolvex::core::Bundle b(entries);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Half the inputs are made to start with the origin so that the path rules get exercised.
  const std::string url = (size > 0 && data[0] % 2 == 0)
                              ? std::string(tolvex::core::app_origin) + "/" + std::string(input.substr(1))
                              : std::string(input);
  const auto response = tolvex::core::answer_asset_request(url, bundle(), tolvex::core::app_origin, {});
  if (!response || response->status != 200) std::abort();
  return 0;
}
