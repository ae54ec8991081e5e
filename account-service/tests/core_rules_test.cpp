/*
 * Tests the pure rules of the accounts service core with no network or database. These include the
 * email and blank checks that must agree with the client, and length counting in UTF-16 units.
 * They also cover turning request bodies into typed inputs or refusals, routing, CORS preflight
 * answers, bearer-token reading and session expiry, and JSON answer writing and log lines. The
 * `parse_*` functions return `Parsed<T>`, a variant holding either the input or a `Refusal` with a
 * status and message. The `refusal_message` helper flattens that variant so that one string
 * comparison checks both the status and the text. Expected texts come from `messages`, so a
 * wording change is made in one place.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/cors.hpp"
#include "core/envelope.hpp"
#include "core/json_text.hpp"
#include "core/messages.hpp"
#include "core/request_log.hpp"
#include "core/requests.hpp"
#include "core/routes.hpp"
#include "core/session.hpp"
#include "core/text_rules.hpp"

namespace core = tolvex::accounts::core;
namespace messages = tolvex::accounts::core::messages;

namespace {

// The service must accept every address the client's own check lets through, and
// refuse what it refuses; these are the client's pattern's edge cases.
TEST(EmailRule, AgreesWithTheClientPattern) {
  struct Case {
    const char* email;
    bool valid;
  };
  // One @ with text on both sides is required, plus a dot in the domain part that is neither its
  // first nor its last character. Letters outside ASCII are allowed. Any space, ASCII or Unicode,
  // anywhere in the address makes it invalid.
  const Case cases[] = {
      {"ann@example.com", true},
      {"a@b.c", true},
      {"a@b..c", true},  // one qualifying dot is enough
      {"a@b.c.", true},  // a final dot is fine when another dot qualifies
      {"ann.lee+tag@mail.example.org", true},
      {"émile@exämple.fr", true},
      {"a@b.é", true},
      {"", false},
      {"ann", false},
      {"@example.com", false},
      {"ann@", false},
      {"ann@example", false},
      {"ann@.com", false},  // the only dot is first in the domain part
      {"ann@com.", false},  // ...or last
      {"ann@@example.com", false},
      {"ann@exa@mple.com", false},
      {"ann lee@example.com", false},
      {"ann@example.com ", false},
      {"ann\t@example.com", false},
      {"ann\xC2\xA0@example.com", false},      // no-break space
      {"ann\xE2\x80\x83@example.com", false},  // em space
      {"ann\xEF\xBB\xBF@example.com", false},  // zero-width no-break space
      {"ann\xE3\x80\x80@example.com", false},  // ideographic space
  };
  // The address is streamed on failure so that a broken case names itself.
  for (const auto& c : cases) EXPECT_EQ(core::is_valid_email(c.email), c.valid) << c.email;
}

TEST(TextRules, BlankUsesTheClientsWhitespaceSet) {
  // Empty text counts as blank.
  EXPECT_TRUE(core::is_blank(""));
  EXPECT_TRUE(core::is_blank(" \t\n\r\v\f"));
  EXPECT_TRUE(core::is_blank("\xC2\xA0\xE2\x80\xA8\xE3\x80\x80"));  // NBSP, line separator, ideographic space
  EXPECT_FALSE(core::is_blank(" a "));
  EXPECT_FALSE(core::is_blank("\xE2\x80\x8B"));  // zero-width space is not whitespace in JS
}

// `utf16_length` counts UTF-16 code units: a two-byte é counts 1, and a four-byte emoji counts 2,
// so three emoji give 6. `code_point_count` counts the emoji once, so one emoji plus "ab" gives 3.
TEST(TextRules, LengthsCountLikeTheWebEngine) {
  EXPECT_EQ(core::utf16_length("abcdef"), 6u);
  EXPECT_EQ(core::utf16_length("\xC3\xA9\xC3\xA9\xC3\xA9"), 3u);  // three é
  EXPECT_EQ(core::utf16_length("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"),
            6u);  // three emoji, surrogate pairs
  EXPECT_EQ(core::code_point_count("\xF0\x9F\x98\x80"
                                   "ab"),
            3u);
  EXPECT_EQ(core::utf16_length("\xE2\x82"), 1u);  // truncated sequence: one replacement character
}

// Returns "accepted" when the variant holds the input, otherwise the status and the message, e.g.
// "400 " followed by the message text.
template <class T>
std::string refusal_message(const core::Parsed<T>& parsed) {
  // `get_if` yields null when `parsed` holds the input rather than a `Refusal`.
  const auto* refusal = std::get_if<core::Refusal>(&parsed);
  return refusal ? std::to_string(refusal->status) + " " + refusal->message : "accepted";
}

TEST(RequestBodies, RegistrationRefusalsNameTheProblem) {
  struct Case {
    const char* body;
    std::string expected;
  };
  // One message covers a missing member, a blank one, an empty string and null alike.
  const std::string required = "400 " + std::string(messages::registration_fields_required);
  // Three emoji are 6 UTF-16 units and pass, while five é are 5 units and are too short. The
  // password minimum is therefore measured in UTF-16 units, not bytes or code points. A name with
  // surrounding spaces is accepted untrimmed, and unknown members are ignored.
  const Case cases[] = {
      {R"({"name":"Ann","email":"ann@example.com","password":"secret1"})", "accepted"},
      {R"({"name":"Ann","email":"ann@example.com","password":"\ud83d\ude00\ud83d\ude00\ud83d\ude00"})", "accepted"},
      {R"({"name":" Ann ","email":"ann@example.com","password":"secret1","extra":1})", "accepted"},
      {R"({"email":"ann@example.com","password":"secret1"})", required},
      {R"({"name":"  ","email":"ann@example.com","password":"secret1"})", required},
      {R"({"name":"Ann","email":"","password":"secret1"})", required},
      {R"({"name":"Ann","email":"ann@example.com","password":null})", required},
      {R"({"name":"Ann","email":"ann@example","password":"secret1"})", "400 " + std::string(messages::email_invalid)},
      {R"({"name":"Ann","email":"ann@example.com","password":"12345"})",
       "400 " + std::string(messages::password_too_short)},
      {R"({"name":"Ann","email":"ann@example.com","password":"\u00e9\u00e9\u00e9\u00e9\u00e9"})",
       "400 " + std::string(messages::password_too_short)},
      {R"({"name":"A\nnn","email":"ann@example.com","password":"secret1"})",
       "400 " + std::string(messages::name_invalid)},
      {R"({"name":["Ann"],"email":"ann@example.com","password":"secret1"})", "400 Member 'name' must be a string"},
      {R"({"name":"Ann","email":42,"password":"secret1"})", "400 Member 'email' must be a string"},
      {R"(["Ann","ann@example.com","secret1"])", "400 " + std::string(messages::body_not_object)},
      {R"({"name":"Ann",)", "400 " + std::string(messages::body_not_object)},
      {"", "400 " + std::string(messages::body_not_object)},
      {"null", "400 " + std::string(messages::body_not_object)},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal_message(core::parse_registration(c.body)), c.expected) << c.body;

  // Single-byte 'x' characters make the code-point count equal the byte count: one more than the
  // limit.
  const std::string long_name(core::name_max_code_points + 1, 'x');
  EXPECT_EQ(refusal_message(core::parse_registration(R"({"name":")" + long_name +
                                                     R"(","email":"ann@example.com","password":"secret1"})")),
            "400 " + std::string(messages::name_too_long));
  // The 250-character local part plus "@example.com" makes 262 characters, which the expectation
  // shows is over the email limit.
  const std::string long_local(250, 'x');
  EXPECT_EQ(refusal_message(core::parse_registration(R"({"name":"Ann","email":")" + long_local +
                                                     R"(@example.com","password":"secret1"})")),
            "400 " + std::string(messages::email_too_long));
}

TEST(RequestBodies, LoginNeedsBothMembersAsText) {
  EXPECT_EQ(refusal_message(core::parse_login(R"({"email":"a@b.c","password":"x"})")), "accepted");
  EXPECT_EQ(refusal_message(core::parse_login(R"({"email":"a@b.c"})")),
            "400 " + std::string(messages::login_fields_required));
  EXPECT_EQ(refusal_message(core::parse_login(R"({"email":"a@b.c","password":123456})")),
            "400 Member 'password' must be a string");
  // The mixed-case email is accepted here, so any case-folding for matching happens outside this
  // parser.
  const auto parsed = core::parse_login(R"({"email":"Ann@Example.com","password":" pw "})");
  ASSERT_TRUE(std::holds_alternative<core::LoginInput>(parsed));
  EXPECT_EQ(std::get<core::LoginInput>(parsed).password, " pw ");  // passwords are taken exactly as typed
}

TEST(RequestBodies, IdsAreNumbersOrDigitStrings) {
  struct Case {
    const char* id;
    core::UserId expected;  // 0: refused
  };
  // Only positive integers, or strings made of digits alone, are accepted. 9007199254740993 lies
  // above 2^53 yet comes back exact, so the id is never held as a double. The largest unsigned
  // 64-bit value is refused.
  const Case cases[] = {
      {"7", 7},
      {"\"7\"", 7},
      {"9007199254740993", 9007199254740993},
      {"0", 0},
      {"-3", 0},
      {"2.5", 0},
      {"\"\"", 0},
      {"\"7a\"", 0},
      {"\"-7\"", 0},
      {"\" 7\"", 0},
      {"true", 0},
      {"[7]", 0},
      {"18446744073709551615", 0},
  };
  for (const auto& c : cases) {
    // Each id is spliced raw into `{"id":…}`, so the table entries carry their own JSON quoting.
    const auto parsed = core::parse_user_deletion(std::string(R"({"id":)") + c.id + "}");
    // An expected 0 means a refusal, since 0 itself is never a valid id.
    if (c.expected == 0) {
      EXPECT_EQ(refusal_message(parsed), "400 " + std::string(messages::id_invalid)) << c.id;
    } else {
      ASSERT_TRUE(std::holds_alternative<core::UserDeletionInput>(parsed)) << c.id;
      EXPECT_EQ(std::get<core::UserDeletionInput>(parsed).id, c.expected);
    }
  }
  // A missing id gets `id_required`, a message distinct from `id_invalid`.
  EXPECT_EQ(refusal_message(core::parse_user_deletion("{}")), "400 " + std::string(messages::id_required));
}

TEST(RequestBodies, UpdateChecksLikeTheClientsSave) {
  const std::string required = "400 " + std::string(messages::update_fields_required);
  // A name with spaces inside is accepted, but a name made only of spaces is refused as a missing
  // field, just like a blank email.
  EXPECT_EQ(refusal_message(core::parse_user_update(R"({"id":1,"name":" Ann ","email":"a@b.c"})")), "accepted");
  EXPECT_EQ(refusal_message(core::parse_user_update(R"({"id":1,"name":" ","email":"a@b.c"})")), required);
  EXPECT_EQ(refusal_message(core::parse_user_update(R"({"id":1,"name":"Ann","email":" "})")), required);
  EXPECT_EQ(refusal_message(core::parse_user_update(R"({"id":1,"name":"Ann","email":"a b@c.d"})")),
            "400 " + std::string(messages::email_invalid));
  EXPECT_EQ(refusal_message(core::parse_user_update(R"({"name":"Ann","email":"a@b.c"})")),
            "400 " + std::string(messages::id_required));
  const auto parsed = core::parse_user_update(R"({"id":"12","name":" Ann ","email":"a@b.c"})");
  ASSERT_TRUE(std::holds_alternative<core::UserUpdateInput>(parsed));
  EXPECT_EQ(std::get<core::UserUpdateInput>(parsed).id, 12);
  EXPECT_EQ(std::get<core::UserUpdateInput>(parsed).name, " Ann ");  // stored as sent, like the client sends it
}

// Paths are matched exactly, with case and without a trailing slash, under /api. HEAD shares GET's
// action, and OPTIONS is accepted on every known path. An unknown path is 404 even for OPTIONS,
// while a known path with a wrong method is 405.
TEST(Routes, ResolveMethodsPerPath) {
  struct Case {
    const char* method;
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"POST", "/api/login.php", "login"},
      {"POST", "/api/register.php", "register"},
      {"GET", "/api/users.php", "list"},
      {"HEAD", "/api/users.php", "list"},
      {"PUT", "/api/users.php", "update"},
      {"DELETE", "/api/users.php", "delete"},
      {"OPTIONS", "/api/users.php", "preflight"},
      {"OPTIONS", "/api/login.php", "preflight"},
      {"GET", "/api/login.php", "405"},
      {"DELETE", "/api/register.php", "405"},
      {"POST", "/api/users.php", "405"},
      {"PATCH", "/api/users.php", "405"},
      {"POST", "/api/login.php/", "404"},
      {"POST", "/login.php", "404"},
      {"POST", "/api/LOGIN.PHP", "404"},
      {"OPTIONS", "/api/other.php", "404"},
      {"GET", "/", "404"},
  };
  for (const auto& c : cases) {
    const auto route = core::resolve_route(c.method, c.path);
    std::string got;
    // Only a known path with a wrong method gives `MethodNotAllowed`; an unknown path wins over
    // the method check.
    if (std::holds_alternative<core::UnknownPath>(route)) got = "404";
    if (std::holds_alternative<core::MethodNotAllowed>(route)) got = "405";
    if (const auto* routed = std::get_if<core::Routed>(&route)) {
      // Indexed by the numeric value of the action, so this array must list names in the
      // enumerator order of the action type.
      constexpr const char* names[] = {"preflight", "login", "register", "list", "update", "delete"};
      got = names[static_cast<int>(routed->action)];
    }
    EXPECT_EQ(got, c.expected) << c.method << " " << c.path;
  }
}

TEST(Cors, PreflightAllowsWhatTheClientSends) {
  // Copies headers into a map for lookup by name. A header sent twice would collapse to its last
  // value here, which is why the origin header is counted elsewhere.
  const auto headers_of = [](core::Endpoint endpoint) {
    std::map<std::string, std::string> headers;
    const auto answer = core::preflight_answer(endpoint);
    // A preflight answer is 204 with no body at all, not an empty envelope.
    EXPECT_EQ(answer.status, 204);
    EXPECT_FALSE(answer.body.has_value());
    for (const auto& [name, value] : answer.headers) headers[name] = value;
    return headers;
  };
  const auto users = headers_of(core::Endpoint::users);
  EXPECT_EQ(users.at("Access-Control-Allow-Methods"), "GET, PUT, DELETE, OPTIONS");
  EXPECT_EQ(users.at("Access-Control-Allow-Headers"), "Content-Type, Authorization");
  EXPECT_EQ(headers_of(core::Endpoint::login).at("Access-Control-Allow-Methods"), "POST, OPTIONS");
  // The origin permission comes from the server's default headers; repeating it here
  // would send it twice, which browsers reject.
  EXPECT_FALSE(users.contains("Access-Control-Allow-Origin"));
  // The origin permission is the single header added to every answer.
  EXPECT_EQ(core::answer_cors_headers(), (core::HeaderList{{"Access-Control-Allow-Origin", "*"}}));
}

TEST(Session, AuthorizationHeaderForms) {
  // A token made of the right number of characters; real tokens are random, but only their form
  // matters here.
  const std::string token(core::token_text_length, 'A');
  struct Case {
    std::optional<std::string> header;
    const char* expected;
  };
  // The scheme is read without regard to case, and extra spaces before the token or after it are
  // tolerated. The token must have exactly `token_text_length` characters: '-' is allowed in it,
  // while '=' and '+' are not. Another scheme, a bare token or a space inside the token is
  // malformed.
  const Case cases[] = {
      {std::nullopt, "none"},
      {"Bearer " + token, "token"},
      {"bearer " + token, "token"},
      {"BEARER   " + token + " ", "token"},
      {"Bearer " + token.substr(1) + "-", "token"},
      {"Bearer", "malformed"},
      {"Bearer ", "malformed"},
      {"Basic " + token, "malformed"},
      {token, "malformed"},
      {"Bearer " + token + "A", "malformed"},
      {"Bearer " + token.substr(1) + "=", "malformed"},
      {"Bearer " + token.substr(1) + "+", "malformed"},
      {"Bearer " + token.substr(0, 20) + " " + token.substr(21), "malformed"},
  };
  for (const auto& c : cases) {
    const auto credential = core::read_credential(c.header);
    // Anything that is neither missing nor malformed counts as a token.
    const char* got = std::holds_alternative<core::NoCredential>(credential)          ? "none"
                      : std::holds_alternative<core::MalformedCredential>(credential) ? "malformed"
                                                                                      : "token";
    EXPECT_STREQ(got, c.expected) << c.header.value_or("(no header)");
  }
}

TEST(Session, ExpiryIsExclusiveAndEveryRefusalIs401) {
  // Per the test name, the second member is the expiry instant that `session_refusal` compares
  // against the time it is given.
  const core::StoredSession session{4, 1'000};
  // One unit before expiry the session holds; at 1000 itself it is refused, so the expiry instant
  // is exclusive.
  EXPECT_FALSE(core::session_refusal(session, 999).has_value());
  const auto at_expiry = core::session_refusal(session, 1'000);
  ASSERT_TRUE(at_expiry.has_value());
  EXPECT_EQ(at_expiry->status, 401);
  EXPECT_EQ(at_expiry->message, messages::token_expired);
  // An unknown session (nullopt) gets 401 too, not 404, so the client signs out in every case.
  const auto unknown = core::session_refusal(std::nullopt, 0);
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->status, 401);
  EXPECT_EQ(core::credential_refusal(core::NoCredential{}).status, 401);
  EXPECT_EQ(core::credential_refusal(core::MalformedCredential{}).status, 401);
}

// Converts whole seconds since the epoch to UTC text with a Z suffix. The cases cover the epoch, a
// leap day and a late-century value.
TEST(Envelope, DatesAreIsoUtcWithZ) {
  EXPECT_EQ(core::iso8601_utc(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(core::iso8601_utc(951782400), "2000-02-29T00:00:00Z");
  EXPECT_EQ(core::iso8601_utc(1797416430), "2026-12-16T10:20:30Z");
  EXPECT_EQ(core::iso8601_utc(4102444799), "2099-12-31T23:59:59Z");
}

TEST(Envelope, MembersAndTypesMatchWhatTheClientReads) {
  const core::UserRecord ann{7, "Ann", "ann@example.com", 1797416430};
  const auto login = core::login_answer("tok", ann);
  // Member order is fixed: success, message, token, user. Inside user it is id, name, email,
  // created_at, with created_at already formatted as text.
  EXPECT_EQ(*login.body, R"({"success":true,"message":"Login successful","token":"tok","user":)"
                         R"({"id":7,"name":"Ann","email":"ann@example.com","created_at":"2026-12-16T10:20:30Z"}})");
  // An empty list still yields a `users` member holding an empty array.
  EXPECT_EQ(*core::users_answer({}).body, R"({"success":true,"users":[]})");
  EXPECT_EQ(*core::refusal_answer(409, "taken").body, R"({"success":false,"message":"taken"})");
}

TEST(Envelope, UserListIsTheSameJsonAsTheRecordsOneByOne) {
  // The list is written out by hand for speed; it must say exactly what the document
  // library would have said, for awkward text too.
  const std::vector<core::UserRecord> users{
      {1, "Ann \"Nan\" O'Neil", "ann@example.com", 0},
      {2, "Back\\slash / tab\t nl\n cr\r bell\x07 del\x7F", "b@c.d", 1797416430},
      {9007199254740993, "\xC3\xA9mile \xE2\x82\xAC \xF0\x9F\x98\x80 \xE2\x80\xA8", "\xC3\xA9@x.fr", 4102444799},
      {4, "", "", 951782400},
  };
  // `ordered_json` keeps insertion order, so the expected text has success before users, as the
  // hand-written writer does.
  auto expected = nlohmann::ordered_json{{"success", true}, {"users", nlohmann::ordered_json::array()}};
  for (const auto& user : users) expected["users"].push_back(core::user_json(user));
  // `dump(-1, ' ', false)` gives compact text with non-ASCII left as raw UTF-8. The hand-written
  // writer must match it byte for byte, including how quotes, backslashes, control characters and
  // DEL are escaped.
  EXPECT_EQ(*core::users_answer(users).body, expected.dump(-1, ' ', false));
}

TEST(Envelope, MalformedTextStillYieldsValidJson) {
  // Each name holds invalid UTF-8 of a different kind; the strings are split to stop the hex
  // escape from running into the following letters.
  const char* broken[] = {
      "bad \xFF"
      " byte",
      "cut \xE2\x82",
      "overlong \xC0\xAF",
      "surrogate \xED\xA0\x80",
      "too high \xF4\x90\x80\x80",
      "\x80 lone continuation"};
  for (const char* name : broken) {
    const std::vector<core::UserRecord> users{{1, name, "a@b.c", 0}};
    // With a null callback and exceptions off, `parse` marks invalid input as discarded instead of
    // throwing.
    const auto parsed = nlohmann::json::parse(*core::users_answer(users).body, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << name;
    // The bad bytes must come out as the replacement character rather than be dropped or passed
    // through.
    EXPECT_NE(parsed["users"][0]["name"].get<std::string>().find("\xEF\xBF\xBD"), std::string::npos) << name;
  }
  const core::UserRecord broken_login{1, "bad \xFF", "b@c.d", 0};
  // The login answer, which writes a single record, must cope with the same bad bytes.
  EXPECT_FALSE(nlohmann::json::parse(*core::login_answer("t", broken_login).body, nullptr, false).is_discarded());
}

TEST(Envelope, LibraryErrorsGetAFittingMessage) {
  // Builds the envelope for a bare status, as used for errors raised below the routing layer.
  const auto message = [](int status) {
    return nlohmann::json::parse(*core::status_answer(status).body).at("message");
  };
  EXPECT_EQ(message(413), messages::body_too_large);
  EXPECT_EQ(message(404), messages::not_found);
  // 414 gets the `bad_request` text and 503 the `internal_error` text.
  EXPECT_EQ(message(414), messages::bad_request);
  EXPECT_EQ(message(503), messages::internal_error);
  EXPECT_EQ(nlohmann::json::parse(*core::status_answer(400).body).at("success"), false);
}

TEST(RequestLog, OneSafeLinePerRequest) {
  const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1797416430));
  // One line per request: UTC time, client address, method, path, status and a final number,
  // separated by spaces and ending in a newline.
  EXPECT_EQ(core::request_log_line({at, "127.0.0.1", "GET", "/api/users.php", 200, 1234}),
            "2026-12-16T10:20:30Z 127.0.0.1 GET /api/users.php 200 1234\n");
  // A decoded path can carry newlines and spaces; they must not forge a second entry.
  const auto forged = core::request_log_line({at, "::1", "GET", "/x\n2026 127.0.0.1 POST /y 200", 404, 0});
  // Spaces and control characters in the path become \xNN escapes, so the path stays a single
  // field on a single line.
  EXPECT_EQ(forged, "2026-12-16T10:20:30Z ::1 GET /x\\x0A2026\\x20127.0.0.1\\x20POST\\x20/y\\x20200 404 0\n");
  // A 1000-character path is shortened so that the whole line stays under 300 bytes; an empty
  // address is still accepted.
  const auto long_path = core::request_log_line({at, "", "GET", std::string(1000, 'a'), 404, 0});
  EXPECT_LT(long_path.size(), 300u);
}

}  // namespace
