#pragma once

#include "core/answer.hpp"
#include "core/routes.hpp"

// Cross-origin permissions. The client runs on its own origin and sends no credentials,
// so the wildcard origin is both sufficient and safe: there are no cookies to ride on it,
// and the bearer token still has to be presented explicitly.
namespace tolvex::accounts::core {

inline constexpr std::string_view allow_origin_header = "Access-Control-Allow-Origin";
inline constexpr std::string_view any_origin = "*";
// Authorization must be named: a "*" in Allow-Headers never covers it.
inline constexpr std::string_view allowed_request_headers = "Content-Type, Authorization";
// Caps differ per engine (WebKit keeps a preflight at most 10 minutes), so ask for no more.
inline constexpr std::string_view preflight_max_age_seconds = "600";

// The headers for every answer, error statuses and unknown paths included: without the
// origin permission the client cannot even see a 401 and would never sign out. The HTTP
// layer sends them as default headers, so answers built here must not repeat them: a
// doubled Access-Control-Allow-Origin is rejected by browsers.
HeaderList answer_cors_headers();

// The answer to a preflight on one of the service's paths, beyond the default headers.
Answer preflight_answer(Endpoint endpoint);

}  // namespace tolvex::accounts::core
