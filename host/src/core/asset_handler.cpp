/*
 * Maps a web view request URL to a file in the embedded bundle. The request path is taken from the
 * URL, then tried as given, with ".html", as a directory index, and finally as the root page. Each
 * candidate is normalized into a bundle key and read, which also decompresses it. HTML bodies are
 * passed through utf8_lossy, and the content type comes from the body together with the requested
 * path.
 */
#include "core/asset_handler.hpp"

#include <array>

#include "core/content_type.hpp"
#include "core/text_codec.hpp"

namespace tolvex::core {

std::string_view AssetResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

std::string requested_path(std::string_view url, std::string_view origin) {
  url = url.substr(0, url.find_first_of("?#"));
  std::string_view path = url.starts_with(origin) ? url.substr(origin.size()) : std::string_view{};
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = utf8_lossy(percent_decode(path));
  if (decoded.empty()) return "index.html";
  // Removes the leading character, normally the "/" that follows the origin, by its full UTF-8
  // length.
  decoded.erase(0, utf8_char_length(decoded));
  return decoded;
}

std::optional<AssetResponse> answer_asset_request(std::string_view url, const Bundle& bundle, std::string_view origin,
                                                  const DiagnosticSink& diagnostics) {
  const std::string path = requested_path(url, origin);

  const std::array<std::string, 4> candidates{path, path + ".html", path + "/index.html", "index.html"};
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string matched_key;
  for (std::size_t i = 0; i < candidates.size() && !bytes; ++i) {
    // The diagnostic is written once, and only when the exact path missed and the first fallback
    // is about to be tried.
    if (i == 1 && diagnostics) {
      diagnostics("Asset `" + path + "` not found; fallback to " + path + ".html\n");
    }
    matched_key = normalize_key(candidates[i]);
    bytes = bundle.read(matched_key);
  }
  // Reached only when none of the four candidates is present and decompresses, including the page
  // itself.
  if (!bytes) return std::nullopt;

  if (matched_key.ends_with(".html")) {
    const std::string text = utf8_lossy(*bytes);
    bytes->assign(text.begin(), text.end());
  }

  AssetResponse response{.status = 200, .reason = "OK", .headers = {}, .body = std::move(*bytes)};
  // The type is chosen from the requested path, not the matched key. For example, "manage-users"
  // served from the page sniffs as HTML; if sniffing fails, its dotless name is not in the
  // extension table, which also gives "text/html".
  response.headers.emplace_back("content-type", std::string(choose_content_type(response.body, path)));
  response.headers.emplace_back("access-control-allow-origin", std::string(origin));
  return response;
}

}  // namespace tolvex::core
