/*
 * Tests a checker that judges canned HTTP exchanges the way the client would. The areas covered
 * are preflight CORS answers, the JSON envelope, the success, refusal and 401 outcomes, and user
 * records. Each checker function returns a list of problems, each with a severity of fail or
 * warning and a text. The `verdict` helper collapses that list into one string, so each
 * table-driven case only states a prefix and a fragment of text. Every exchange is built in memory
 * by `answer`, so no network is involved.
 */
#include <gtest/gtest.h>

#include <string>

#include "verdicts.hpp"

namespace checker = tolvex::checker;
using checker::HttpExchange;
using checker::Severity;

namespace {

// Passed to `preflight_problems` as the client's origin. The "origin echoed" case shows that an
// Access-Control-Allow-Origin equal to this exact string passes, just as "*" does.
constexpr const char* origin = "tolvex://localhost";

// Builds an exchange that received an answer, so the second member stays empty. The "no answer"
// case puts the connection error text in that member and leaves the status empty.
HttpExchange answer(long status, checker::HeaderList headers, std::string body = "") {
  return HttpExchange{status, "", std::move(headers), std::move(body)};
}

// "ok", or the failures (then warnings) joined, so one expectation states the verdict.
std::string verdict(const checker::Problems& problems) {
  // Failures and warnings are gathered separately so that one failure outranks any number of
  // warnings: problems {warn "a", fail "b"} give "FAIL [b]", and the warning is not shown.
  std::string fails;
  std::string warns;
  // Each text is bracketed so that a fragment cannot match across the boundary between two
  // problems.
  for (const auto& problem : problems) (problem.severity == Severity::fail ? fails : warns) += "[" + problem.text + "]";
  if (!fails.empty()) return "FAIL " + fails;
  if (!warns.empty()) return "WARN " + warns;
  return "ok";
}

// Plain substring test, used to find a fragment inside a joined verdict.
bool mentions(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(PreflightVerdict, FollowsTheBrowsersRules) {
  // The request describes what the browser would announce in its preflight. PUT asks for two
  // headers and GET asks for authorization only, so the same answer can be judged against both.
  const checker::PreflightRequest put{"PUT", {"authorization", "content-type"}};
  const checker::PreflightRequest get{"GET", {"authorization"}};
  struct Case {
    const char* name;
    HttpExchange answer;
    // Held by reference; `put` and `get` are declared above `cases` and outlive it.
    const checker::PreflightRequest& request;
    const char* expected;  // "ok", or a verdict prefix and a fragment of its text
    const char* fragment;
  };
  // A complete, permissive answer. Every other case is this list with one header removed or
  // replaced.
  const checker::HeaderList good{{"access-control-allow-origin", "*"},
                                 {"access-control-allow-methods", "GET, PUT, DELETE"},
                                 {"access-control-allow-headers", "Content-Type, Authorization"}};
  // Drops every header whose name is exactly `name`. The names in `good` are lower case, so
  // callers must pass lower-case names.
  const auto without = [&](const std::string& name) {
    checker::HeaderList headers;
    for (const auto& header : good) {
      if (header.first != name) headers.push_back(header);
    }
    return headers;
  };
  // Replaces a header by removing it and appending the new value at the end. The header order
  // changes, and the "ok" cases show the checker does not depend on order.
  const auto with = [&](const std::string& name, const std::string& value) {
    auto headers = without(name);
    headers.emplace_back(name, value);
    return headers;
  };
  // Lower-case method names fail, so methods are compared case-sensitively, unlike header names. A
  // GET missing from the list only warns. A wildcard in allow-headers fails because it does not
  // cover Authorization. A redirect or a non-2xx status fails however complete the headers are.
  const Case cases[] = {
      {"complete", answer(204, good), put, "ok", ""},
      {"origin echoed", answer(200, with("access-control-allow-origin", origin)), put, "ok", ""},
      {"wildcards", answer(204, with("access-control-allow-methods", "*")), put, "ok", ""},
      {"headers split over lines",
       answer(204,
              [&] {
                // The allowed headers are split over two header lines, in different letter case.
                // The expected "ok" shows the checker merges repeated lines and compares header
                // names without regard to case.
                auto headers = with("access-control-allow-headers", "content-type");
                headers.emplace_back("access-control-allow-headers", "AUTHORIZATION");
                return headers;
              }()),
       put, "ok", ""},
      {"no origin", answer(204, without("access-control-allow-origin")), put, "FAIL", "no Access-Control-Allow-Origin"},
      {"other origin", answer(204, with("access-control-allow-origin", "https://app.example")), put, "FAIL",
       "does not allow the client's origin"},
      {"doubled origin",
       answer(204,
              [&] {
                // Even an identical second "*" fails, so a repeated origin header is refused
                // whatever its value.
                auto headers = good;
                headers.emplace_back("access-control-allow-origin", "*");
                return headers;
              }()),
       put, "FAIL", "sent 2 times"},
      {"PUT missing", answer(204, with("access-control-allow-methods", "GET, DELETE")), put, "FAIL",
       "does not list PUT"},
      {"method case", answer(204, with("access-control-allow-methods", "get, put, delete")), put, "FAIL",
       "does not list PUT"},
      {"GET missing is tolerated", answer(204, with("access-control-allow-methods", "PUT")), get, "WARN",
       "browsers allow it anyway"},
      {"wildcard headers", answer(204, with("access-control-allow-headers", "*")), put, "FAIL",
       "'*' does not cover Authorization"},
      {"no headers", answer(204, without("access-control-allow-headers")), put, "FAIL",
       "does not allow 'authorization'"},
      {"not 2xx", answer(405, good), put, "FAIL", "OPTIONS answered 405"},
      {"redirect", answer(301, {{"location", "https://example.org/api/users.php"}}), put, "FAIL",
       "never follow a redirect on a preflight"},
      {"no answer", HttpExchange{std::nullopt, "Connection refused", {}, ""}, put, "FAIL",
       "no answer: Connection refused"},
  };
  for (const auto& c : cases) {
    const auto got = verdict(checker::preflight_problems(c.answer, origin, c.request));
    // "ok" must match exactly. Otherwise the verdict must begin with the expected severity and
    // contain the fragment. Because failures outrank warnings, a "WARN" expectation also proves
    // that no failure was found.
    if (std::string(c.expected) == "ok") {
      EXPECT_EQ(got, "ok") << c.name;
    } else {
      EXPECT_TRUE(got.starts_with(c.expected) && mentions(got, c.fragment)) << c.name << ": " << got;
    }
  }
}

TEST(EnvelopeVerdict, ObjectAndNothingElse) {
  struct Case {
    const char* body;
    const char* fragment;  // "" when the body is a fine envelope
  };
  // Whitespace around the JSON and a leading byte-order mark are accepted. Any text before or
  // after the JSON fails. JSON that is not an object fails with its kind named. The "Notice"
  // fragment shows that the problem quotes the start of the body with its newline escaped.
  const Case cases[] = {
      {R"({"success":true})", ""},
      {"  \n{\"success\":false,\"message\":\"x\"}\n ", ""},
      {"\xEF\xBB\xBF{\"success\":true}", ""},  // the engine drops a byte-order mark
      {"", "body is empty"},
      {"Notice: undefined index\n{\"success\":true}",
       "not JSON and nothing else (it begins \"Notice: undefined index\\n"},
      {"{\"success\":true}<!-- -->", "not JSON"},
      {"<html>500</html>", "not JSON"},
      {"null", "JSON null, not an object"},
      {"[1]", "JSON an array"},
      {"\"ok\"", "JSON a string"},
  };
  for (const auto& c : cases) {
    // `read_envelope` yields an optional parsed envelope plus any problems found while reading it.
    const auto reading = checker::read_envelope(answer(200, {}, c.body));
    if (std::string(c.fragment).empty()) {
      // A fine envelope needs both: a parsed value and no problems, not even a warning.
      EXPECT_TRUE(reading.envelope.has_value() && reading.problems.empty()) << c.body;
    } else {
      EXPECT_TRUE(mentions(verdict(reading.problems), c.fragment)) << c.body << " -> " << verdict(reading.problems);
    }
  }
}

TEST(EnvelopeVerdict, SuccessCountsLikeTheClient) {
  struct Case {
    const char* body;
    bool success;
  };
  // Success follows the client's truthiness. Non-zero numbers, non-empty strings and objects count
  // as true. False, 0, "", null and a missing member count as false.
  const Case cases[] = {
      {R"({"success":true})", true}, {R"({"success":1})", true},      {R"({"success":"yes"})", true},
      {R"({"success":{}})", true},   {R"({"success":false})", false}, {R"({"success":0})", false},
      {R"({"success":""})", false},  {R"({"success":null})", false},  {R"({})", false},
  };
  // `parse` throws on invalid JSON, so every body in the table must be valid JSON.
  for (const auto& c : cases) EXPECT_EQ(checker::counts_as_success(nlohmann::json::parse(c.body)), c.success) << c.body;
}

TEST(OutcomeVerdicts, SuccessRefusalAndUnauthorized) {
  const checker::HeaderList cors{{"access-control-allow-origin", "*"}};
  // Each judge first reads the envelope from the same exchange and passes it along. Envelope
  // problems therefore reach the outcome verdict too, as the HTML body case shows.
  const auto judge_success = [](const HttpExchange& a) {
    return verdict(checker::success_problems(a, checker::read_envelope(a)));
  };
  const auto judge_refusal = [](const HttpExchange& a) {
    return verdict(checker::refusal_problems(a, checker::read_envelope(a)));
  };
  const auto judge_401 = [](const HttpExchange& a) {
    return verdict(checker::unauthorized_problems(a, checker::read_envelope(a)));
  };

  EXPECT_EQ(judge_success(answer(201, cors, R"({"success":true})")), "ok");
  // A status of 200 with a truthy but non-boolean success only warns; the client still treats it
  // as success.
  EXPECT_TRUE(judge_success(answer(200, cors, R"({"success":1})")).starts_with("WARN"));
  EXPECT_TRUE(mentions(judge_success(answer(200, cors, R"({"success":false,"message":"taken"})")),
                       "so the client reports a refusal (message: \"taken\")"));
  EXPECT_TRUE(mentions(judge_success(answer(500, cors, R"({"success":false,"message":"db down"})")),
                       "status 500 where a 2xx success was expected (message: \"db down\")"));

  // A refusal passes either as a 200 with success false or as a 401 with only a message. A missing
  // success member counts as false here.
  EXPECT_EQ(judge_refusal(answer(200, cors, R"({"success":false,"message":"Invalid"})")), "ok");
  EXPECT_EQ(judge_refusal(answer(401, cors, R"({"message":"Invalid"})")), "ok");
  // A refusal without `message` fails, since the client has nothing to show.
  EXPECT_TRUE(mentions(judge_refusal(answer(401, cors, R"({"success":false})")), "has no `message`"));
  EXPECT_TRUE(mentions(judge_refusal(answer(200, cors, R"({"success":true,"token":"t"})")), "answered success"));
  EXPECT_TRUE(mentions(judge_refusal(answer(400, cors, "<h1>Bad</h1>")), "not JSON"));

  EXPECT_EQ(judge_401(answer(401, cors, R"({"success":false,"message":"Expired"})")), "ok");
  // A 401 without a message only warns, while the refusal check above fails on the same body.
  EXPECT_TRUE(judge_401(answer(401, cors, R"({"success":false})")).starts_with("WARN"));
  // The unauthorized check requires exactly 401; a 403 with a proper envelope still fails.
  EXPECT_TRUE(mentions(judge_401(answer(403, cors, R"({"success":false,"message":"no"})")), "must get 401"));
  EXPECT_TRUE(
      mentions(judge_401(answer(200, cors, R"({"success":true,"users":[]})")), "served without a valid session"));
}

TEST(UserRecordVerdict, MembersAndDates) {
  struct Case {
    const char* record;
    const char* expected;  // "ok", or a verdict prefix and fragment
    const char* fragment;
  };
  // A string id is accepted, and so is a date without a time. A space instead of T, or an
  // impossible month, only warns. A numeric created_at, a fractional id, and a null or missing
  // member all fail. An array fails as a whole.
  const Case cases[] = {
      {R"({"id":1,"name":"Ann","email":"a@b.c","created_at":"2026-12-16T10:20:30Z"})", "ok", ""},
      {R"({"id":"u-1","name":"Ann","email":"a@b.c","created_at":"2026-12-16T10:20:30.123+01:00"})", "ok", ""},
      {R"({"id":1,"name":"Ann","email":"a@b.c","created_at":"2026-12-16"})", "ok", ""},
      {R"({"id":1,"name":"Ann","email":"a@b.c","created_at":"2026-12-16 10:20:30"})", "WARN", "not ISO 8601"},
      {R"({"id":1,"name":"Ann","email":"a@b.c","created_at":"2026-13-01T00:00:00Z"})", "WARN", "not ISO 8601"},
      {R"({"id":1,"name":"Ann","email":"a@b.c","created_at":1797416430})", "FAIL", "`created_at` is a number"},
      {R"({"id":1.5,"name":"Ann","email":"a@b.c","created_at":"2026-12-16"})", "FAIL", "`id` is 1.5"},
      {R"({"id":1,"name":null,"email":"a@b.c","created_at":"2026-12-16"})", "FAIL", "`name` is null"},
      {R"({"id":1,"name":"Ann","created_at":"2026-12-16"})", "FAIL", "`email` is missing"},
      {R"([1,"Ann"])", "FAIL", "not an object"},
  };
  for (const auto& c : cases) {
    // `user_record_problems` takes an already parsed JSON value, so it is tested apart from
    // reading the envelope.
    const auto got = verdict(checker::user_record_problems(nlohmann::json::parse(c.record)));
    if (std::string(c.expected) == "ok") {
      EXPECT_EQ(got, "ok") << c.record;
    } else {
      EXPECT_TRUE(got.starts_with(c.expected) && mentions(got, c.fragment)) << c.record << " -> " << got;
    }
  }
}

}  // namespace
