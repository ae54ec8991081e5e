/*
 * Supplies the CORS headers: a single Allow-Origin "*" pair for the HTTP layer's defaults, and the
 * body-less 204 preflight answer that names the endpoint's methods, the allowed headers and the
 * cache time.
 */
#include "core/cors.hpp"

namespace tolvex::accounts::core {

HeaderList answer_cors_headers() {
  return {{std::string(allow_origin_header), std::string(any_origin)}};
}

Answer preflight_answer(Endpoint endpoint) {
  HeaderList headers;
  headers.emplace_back("Access-Control-Allow-Methods", allowed_methods(endpoint));
  headers.emplace_back("Access-Control-Allow-Headers", allowed_request_headers);
  headers.emplace_back("Access-Control-Max-Age", preflight_max_age_seconds);
  return Answer{204, std::nullopt, std::move(headers)};
}

}  // namespace tolvex::accounts::core
