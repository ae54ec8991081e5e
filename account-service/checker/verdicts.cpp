/*
 * Turns an HttpExchange into Problems, each a fail or a warn whose text gives the cause and what
 * the service should send instead. read_envelope parses the body once into an EnvelopeReading.
 * success_problems, refusal_problems and unauthorized_problems then combine the status rules with
 * that reading's problems and the `success` and `message` members. origin_problems and
 * preflight_problems judge the CORS headers, and user_record_problems checks the members of a user
 * record. An exchange with no answer becomes a single failure. A redirect ends a preflight or
 * refusal check with a single failure.
 */
#include "verdicts.hpp"

#include <algorithm>
#include <cctype>
#include <regex>

namespace tolvex::checker {
namespace {

using nlohmann::json;

// The shared remedy appended to each origin failure.
constexpr std::string_view origin_fix =
    "Send 'Access-Control-Allow-Origin: *' on every answer, error statuses included.";

Problem fail(std::string text) {
  return {Severity::fail, std::move(text)};
}
Problem warn(std::string text) {
  return {Severity::warn, std::move(text)};
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Only spaces and tabs are stripped; header values have already lost their CR and LF.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// All comma-separated items of every copy of a header, as browsers combine them.
std::vector<std::string> header_list(const HttpExchange& answer, std::string_view name) {
  std::vector<std::string> items;
  for (const auto value : answer.header_values(name)) {
    // The loop runs while start <= size, so the item after the last comma is read. A missing comma
    // counts as the end of the value, and empty items are skipped. For example, copies "GET, POST"
    // and "PUT,,DELETE" give GET, POST, PUT, DELETE.
    std::size_t start = 0;
    while (start <= value.size()) {
      const auto comma = std::min(value.find(',', start), value.size());
      const auto item = trim(value.substr(start, comma - start));
      if (!item.empty()) items.emplace_back(item);
      start = comma + 1;
    }
  }
  return items;
}

// False when there was no answer.
bool is_2xx(const HttpExchange& answer) {
  return answer.status && *answer.status >= 200 && *answer.status < 300;
}

// Shows a piece of an unexpected body without flooding the terminal or hiding
// invisible characters such as a leading newline.
std::string excerpt(std::string_view body) {
  std::string out;
  // At most 60 characters are shown. Newline and CR are written as \n and \r, other control bytes
  // as '?', and "..." marks a longer body, so "\n<html>" shows its leading newline.
  for (const char c : body.substr(0, 60)) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += '?';
    } else {
      out += c;
    }
  }
  if (body.size() > 60) out += "...";
  return out;
}

// Names the type with an article for use in messages; any kind not tested above is reported as an
// object.
std::string json_type(const json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "a boolean";
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a string";
  if (value.is_array()) return "an array";
  return "an object";
}

// Appends the server's message only when the envelope has a non-empty string `message`.
std::string with_message(std::string text, const EnvelopeReading& reading) {
  if (reading.envelope) {
    if (const auto message = envelope_message(*reading.envelope)) text += " (message: \"" + *message + "\")";
  }
  return text;
}

// When libcurl gave no text, "connection failed" stands in.
Problems no_answer(const HttpExchange& answer) {
  return {fail("no answer: " +
               (answer.transport_error.empty() ? std::string("connection failed") : answer.transport_error))};
}

// Applies only to 3xx statuses and quotes the first Location header, or "?" when there is none.
std::optional<Problem> redirect_problem(const HttpExchange& answer) {
  if (!answer.status || *answer.status < 300 || *answer.status >= 400) return std::nullopt;
  const auto location = answer.header_values("location");
  return fail("answered " + std::to_string(*answer.status) + " redirecting to '" +
              (location.empty() ? std::string("?") : std::string(location.front())) +
              "': browsers never follow a redirect on a preflight, so every request from the client would fail. "
              "Serve the API at its final address (check http/https, host name and trailing slash).");
}

}  // namespace

std::string describe_status(const HttpExchange& answer) {
  return answer.status ? std::to_string(*answer.status) : "no answer";
}

// Passes only when the header arrives exactly once and its trimmed value is "*" or exactly the
// given origin; the comparison is case-sensitive.
Problems origin_problems(const HttpExchange& answer, std::string_view origin) {
  const auto values = answer.header_values("access-control-allow-origin");
  if (values.empty()) {
    return {
        fail("no Access-Control-Allow-Origin header: the browser hides this answer from the client, which then sees "
             "a network failure without status or message. " +
             std::string(origin_fix))};
  }
  if (values.size() > 1) {
    return {fail("Access-Control-Allow-Origin is sent " + std::to_string(values.size()) +
                 " times; browsers reject such an answer. Send it once.")};
  }
  const auto value = trim(values.front());
  if (value != "*" && value != origin) {
    return {fail("Access-Control-Allow-Origin is '" + std::string(value) +
                 "', which does not allow the client's origin '" + std::string(origin) + "'. " +
                 std::string(origin_fix))};
  }
  return {};
}

Problems preflight_problems(const HttpExchange& answer, std::string_view origin, const PreflightRequest& request) {
  // With no answer or a redirect, nothing else is worth judging, so a single problem is returned.
  if (!answer.status) return no_answer(answer);
  if (auto redirect = redirect_problem(answer)) return {*redirect};
  Problems problems;
  if (!is_2xx(answer)) {
    problems.push_back(fail("OPTIONS answered " + std::to_string(*answer.status) +
                            ": a preflight needs a 2xx status (200 or 204), or the browser cancels the request"));
  }
  for (auto& problem : origin_problems(answer, origin)) problems.push_back(std::move(problem));

  const auto methods = header_list(answer, "access-control-allow-methods");
  // Method names are compared exactly; "*" allows any method.
  const bool method_allowed = std::find(methods.begin(), methods.end(), "*") != methods.end() ||
                              std::find(methods.begin(), methods.end(), request.method) != methods.end();
  if (!method_allowed) {
    const std::string text = "Access-Control-Allow-Methods does not list " + std::string(request.method) +
                             " (methods are case-sensitive here)";
    // Browsers let the CORS-safelisted methods through unlisted; the others are refused.
    if (request.method == "GET" || request.method == "POST") {
      problems.push_back(warn(text + "; browsers allow it anyway, but list it"));
    } else {
      problems.push_back(fail(text + "; the browser refuses the request"));
    }
  }

  std::vector<std::string> allowed_headers;
  // Allowed names are lower-cased before comparing, since the requested names arrive in lower
  // case.
  for (const auto& item : header_list(answer, "access-control-allow-headers")) allowed_headers.push_back(lower(item));
  const bool wildcard = std::find(allowed_headers.begin(), allowed_headers.end(), "*") != allowed_headers.end();
  for (const auto header : request.headers) {
    const bool listed = std::find(allowed_headers.begin(), allowed_headers.end(), header) != allowed_headers.end();
    // The wildcard never covers Authorization.
    if (listed || (wildcard && header != "authorization")) continue;
    problems.push_back(
        fail("Access-Control-Allow-Headers does not allow '" + std::string(header) + "'" +
             (header == "authorization" && wildcard ? " ('*' does not cover Authorization; name it)" : "") +
             "; send 'Access-Control-Allow-Headers: Content-Type, Authorization'"));
  }
  return problems;
}

EnvelopeReading read_envelope(const HttpExchange& answer) {
  // With no answer, both the envelope and the problems stay empty; the caller reports the missing
  // answer itself.
  if (!answer.status) return {std::nullopt, {}};
  if (answer.body.empty()) {
    return {std::nullopt, {fail("the body is empty; every answer needs a JSON object (the envelope) as its body")}};
  }
  // The parser accepts white space around the JSON. Any other extra text makes the value discarded
  // instead of throwing an exception.
  auto value = json::parse(answer.body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    return {std::nullopt,
            {fail("the body is not JSON and nothing else (it begins \"" + excerpt(answer.body) +
                  "\"); nothing but white space may surround the JSON object: no HTML, notices or stray text")}};
  }
  if (!value.is_object()) {
    return {std::nullopt, {fail("the body is JSON " + json_type(value) + ", not an object with `success`")}};
  }
  return {std::move(value), {}};
}

// Applies truthiness: missing or null is false, a boolean is itself, a number counts when it is
// nonzero, a string when it is non-empty, and arrays and objects are true. So 0 is false, but "0"
// and "false" count as success.
bool counts_as_success(const json& envelope) {
  const auto it = envelope.find("success");
  if (it == envelope.end() || it->is_null()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0.0;
  if (it->is_string()) return !it->get_ref<const std::string&>().empty();
  return true;
}

// Absent when `message` is missing, not a string or empty.
std::optional<std::string> envelope_message(const json& envelope) {
  const auto it = envelope.find("message");
  if (it == envelope.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return it->get<std::string>();
}

// Accepts a date alone, or a date with T, hours and minutes, optional seconds and fraction, and an
// optional Z or ±hh:mm. A space in place of T fails. Groups that did not match count as 0 in the
// range checks.
bool is_portable_date_time(std::string_view text) {
  static const std::regex pattern(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:T(\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(?:Z|[+-]\d{2}:\d{2})?)?$)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(text.begin(), text.end(), match, pattern)) return false;
  const auto number = [&](std::size_t group) { return match[group].matched ? std::stoi(match[group].str()) : 0; };
  return number(2) >= 1 && number(2) <= 12 && number(3) >= 1 && number(3) <= 31 && number(4) <= 23 && number(5) <= 59 &&
         number(6) <= 59;
}

Problems user_record_problems(const json& record) {
  if (!record.is_object()) return {fail("a user record is JSON " + json_type(record) + ", not an object")};
  Problems problems;
  const auto id = record.find("id");
  // A fractional id such as 3.5 fails, because only whole numbers or strings are accepted, and the
  // message shows the value as dumped JSON.
  if (id == record.end() || !(id->is_number_integer() || id->is_string())) {
    problems.push_back(fail("a user record's `id` is " + (id == record.end() ? std::string("missing") : id->dump()) +
                            "; it must be a whole number or a string"));
  }
  for (const char* key : {"name", "email"}) {
    const auto member = record.find(key);
    if (member == record.end() || !member->is_string()) {
      problems.push_back(fail("a user record's `" + std::string(key) + "` is " +
                              (member == record.end() ? std::string("missing") : json_type(*member)) +
                              "; it must be a string (never null)"));
    }
  }
  const auto created = record.find("created_at");
  // A missing or non-string created_at is a failure, while a string in an unreadable format is
  // only a warning.
  if (created == record.end() || !created->is_string()) {
    problems.push_back(fail("a user record's `created_at` is " +
                            (created == record.end() ? std::string("missing") : json_type(*created)) +
                            "; it must be a date-time string such as \"2026-12-16T10:20:30Z\""));
  } else if (!is_portable_date_time(created->get_ref<const std::string&>())) {
    problems.push_back(warn("`created_at` \"" + created->get<std::string>() +
                            "\" is not ISO 8601; some web engines cannot read it and the client would show "
                            "\"Invalid Date\". Use a form such as \"2026-12-16T10:20:30Z\""));
  }
  return problems;
}

Problems success_problems(const HttpExchange& answer, const EnvelopeReading& reading) {
  if (!answer.status) return no_answer(answer);
  Problems problems;
  if (!is_2xx(answer)) {
    problems.push_back(
        fail(with_message("status " + std::to_string(*answer.status) + " where a 2xx success was expected", reading)));
  }
  problems.insert(problems.end(), reading.problems.begin(), reading.problems.end());
  // `success` is judged only on a 2xx answer; otherwise the wrong status is already the failure.
  if (reading.envelope && is_2xx(answer)) {
    const auto success = reading.envelope->find("success");
    if (!counts_as_success(*reading.envelope)) {
      problems.push_back(fail(with_message(
          "`success` is " + (success == reading.envelope->end() ? std::string("missing") : success->dump()) +
              ", so the client reports a refusal",
          reading)));
    } else if (!success->is_boolean()) {
      problems.push_back(
          warn("`success` is " + success->dump() + "; the client accepts it, but send the boolean true"));
    }
  }
  return problems;
}

// A refusal may carry any status. A 2xx whose `success` counts as true fails, and so does a
// refusal without a message. For example, 200 with success false and a message passes.
Problems refusal_problems(const HttpExchange& answer, const EnvelopeReading& reading) {
  if (!answer.status) return no_answer(answer);
  if (auto redirect = redirect_problem(answer)) return {*redirect};
  Problems problems = reading.problems;
  // Without an envelope, the body problems already say why.
  if (!reading.envelope) return problems;
  if (is_2xx(answer) && counts_as_success(*reading.envelope)) {
    problems.push_back(fail("answered success where a refusal was expected"));
  } else if (!envelope_message(*reading.envelope)) {
    problems.push_back(fail("the refusal has no `message`, so the user sees only a generic text; add a reason"));
  }
  return problems;
}

// Any status other than 401 fails. When the list was actually served, the message says so. A 401
// without a message is only a warning.
Problems unauthorized_problems(const HttpExchange& answer, const EnvelopeReading& reading) {
  if (!answer.status) return no_answer(answer);
  Problems problems;
  if (*answer.status != 401) {
    std::string text = "status " + std::to_string(*answer.status) +
                       "; a missing, expired or unknown token must get 401, the one status on which the client "
                       "signs the user out";
    if (is_2xx(answer) && reading.envelope && counts_as_success(*reading.envelope)) {
      text += ". The list was served without a valid session";
    }
    problems.push_back(fail(with_message(std::move(text), reading)));
  }
  problems.insert(problems.end(), reading.problems.begin(), reading.problems.end());
  if (reading.envelope && !envelope_message(*reading.envelope)) {
    problems.push_back(warn("the 401 carries no `message`; the client then shows a generic text"));
  }
  return problems;
}

}  // namespace tolvex::checker
