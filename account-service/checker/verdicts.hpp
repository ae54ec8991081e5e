#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http.hpp"

// Judgements on single answers, phrased for someone fixing their own service. Each
// returns the problems found; an empty list means the answer is fine.
namespace tolvex::checker {

enum class Severity { fail, warn };

struct Problem {
  Severity severity;
  std::string text;
};
using Problems = std::vector<Problem>;

struct PreflightRequest {
  std::string_view method;
  std::vector<std::string_view> headers;  // lower case, as browsers send them
};

// The preflight must be a 2xx (redirects are not followed for preflights) that allows
// the origin, the method and every non-safelisted header.
Problems preflight_problems(const HttpExchange& answer, std::string_view origin, const PreflightRequest& request);

// Access-Control-Allow-Origin must be exactly "*" or the origin, and present once.
Problems origin_problems(const HttpExchange& answer, std::string_view origin);

// The body must be one JSON object with nothing but white space around it.
struct EnvelopeReading {
  std::optional<nlohmann::json> envelope;
  Problems problems;
};
EnvelopeReading read_envelope(const HttpExchange& answer);

// `success` as the client counts it: true unless absent, false, null, 0 or "".
bool counts_as_success(const nlohmann::json& envelope);
// A non-empty `message` string, if any.
std::optional<std::string> envelope_message(const nlohmann::json& envelope);

// `id` number or string, `name` and `email` strings, `created_at` a date-time string.
Problems user_record_problems(const nlohmann::json& record);

// The forms every web engine's Date parser reads: ISO 8601 dates and date-times.
bool is_portable_date_time(std::string_view text);

// For an answer that must succeed: 2xx, `success` true, plus whatever the reading found.
Problems success_problems(const HttpExchange& answer, const EnvelopeReading& reading);

// For an answer that must be a refusal the client can explain to the user: either 2xx
// with `success` not true, or an error status; a non-empty `message` in both cases.
Problems refusal_problems(const HttpExchange& answer, const EnvelopeReading& reading);

// For a users.php request without a valid session: 401 with a JSON body.
Problems unauthorized_problems(const HttpExchange& answer, const EnvelopeReading& reading);

std::string describe_status(const HttpExchange& answer);

}  // namespace tolvex::checker
