/*
 * Starts the real service binary through `RunningService` and checks the HTTP contract end to end
 * over loopback. It checks that every answer carries one origin header and a JSON envelope. It
 * covers preflights, refusals, the full account lifecycle, secrets kept out of the database and
 * the log, concurrent requests, token expiry, hash upgrades, and the process's exit statuses and
 * signals. `ServiceHttp` starts one service process for its whole suite, while the other tests
 * start their own with special options. Paths in `Call` are given without the /api prefix that
 * appears in the raw request and in the log lines.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <regex>
#include <string_view>
#include <thread>

#include "core/messages.hpp"
#include "sqlite_handles.hpp"
#include "support/service_runner.hpp"

namespace {

namespace messages = tolvex::accounts::core::messages;
using nlohmann::json;
using tolvex::testing::bearer;
using tolvex::testing::Call;
using tolvex::testing::Reply;
using tolvex::testing::RunningService;
using tolvex::testing::send;
using namespace std::chrono_literals;

// Compact JSON text used for request bodies.
std::string body_of(const json& value) {
  return value.dump();
}

// What every answer owes the client, whatever its status.
void expect_envelope_with_origin(const Reply& reply, const std::string& context) {
  // Exactly one origin header is required, because a repeated one is rejected by browsers.
  EXPECT_EQ(reply.header_count("Access-Control-Allow-Origin"), 1u) << context;
  EXPECT_EQ(reply.header("Access-Control-Allow-Origin"), "*") << context;
  // On a non-object body, ASSERT returns from this helper only, skipping the checks below while
  // the test goes on.
  ASSERT_TRUE(reply.json.is_object()) << context << ": " << reply.body;
  EXPECT_TRUE(reply.json.contains("success") && reply.json["success"].is_boolean()) << context;
  EXPECT_EQ(reply.header("Content-Type"), "application/json; charset=utf-8") << context;
}

class ServiceHttp : public ::testing::Test {
 protected:
  // gtest runs this once before the suite's first test; `TearDownTestSuite` ends the process after
  // the last one.
  static void SetUpTestSuite() { service_ = std::make_unique<RunningService>(); }
  static void TearDownTestSuite() { service_.reset(); }

  static Reply call(const Call& request) { return send(service_->port(), request); }

  static Reply register_account(const std::string& name, const std::string& email, const std::string& password) {
    return call({"POST", "/register.php", body_of({{"name", name}, {"email", email}, {"password", password}})});
  }

  // Returns the token, or "" when the answer has none. A non-200 answer is recorded as a failure,
  // but the call still returns so the test can continue.
  static std::string sign_in(const std::string& email, const std::string& password) {
    const auto reply = call({"POST", "/login.php", body_of({{"email", email}, {"password", password}})});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json.value("token", "");
  }

  // A signed-in account of the test's own, so tests need not share state.
  static std::string new_session(const std::string& tag) {
    const auto email = tag + "@example.com";
    EXPECT_EQ(register_account("Owner " + tag, email, "owner-password").status, 201);
    return sign_in(email, "owner-password");
  }

  // Also checks the envelope and that success is true; it returns an empty array when the answer
  // lacks `users`.
  static json list(const std::string& token) {
    const auto reply = call({"GET", "/users.php", std::nullopt, bearer(token)});
    EXPECT_EQ(reply.status, 200) << reply.body;
    expect_envelope_with_origin(reply, "GET users.php");
    EXPECT_EQ(reply.json.value("success", false), true);
    return reply.json.value("users", json::array());
  }

  static inline std::unique_ptr<RunningService> service_;
};

// Each request sends the headers a browser sends before the real call. Any 2xx status passes, the
// method need only appear somewhere in the allowed list, and the allowed headers must match the
// text exactly.
TEST_F(ServiceHttp, PreflightsAllowTheClientOnEveryPath) {
  struct Case {
    const char* path;
    const char* method;
    const char* request_headers;
  };
  const Case cases[] = {
      {"/login.php", "POST", "content-type"},
      {"/register.php", "POST", "content-type"},
      {"/users.php", "GET", "authorization"},
      {"/users.php", "PUT", "authorization,content-type"},
      {"/users.php", "DELETE", "authorization,content-type"},
  };
  for (const auto& c : cases) {
    const auto reply =
        call({"OPTIONS",
              c.path,
              std::nullopt,
              std::nullopt,
              {{"Access-Control-Request-Method", c.method}, {"Access-Control-Request-Headers", c.request_headers}}});
    const std::string context = std::string(c.method) + " " + c.path;
    EXPECT_GE(reply.status, 200) << context;
    EXPECT_LT(reply.status, 300) << context;
    EXPECT_EQ(reply.header_count("Access-Control-Allow-Origin"), 1u) << context;
    EXPECT_EQ(reply.header("Access-Control-Allow-Origin"), "*") << context;
    EXPECT_NE(reply.header("Access-Control-Allow-Methods").find(c.method), std::string::npos) << context;
    EXPECT_EQ(reply.header("Access-Control-Allow-Headers"), "Content-Type, Authorization") << context;
  }
}

TEST_F(ServiceHttp, EveryRefusalIsAnEnvelopeWithTheOriginPermission) {
  // This has the same length as a real token (43, checked below), so it passes the form check and
  // is refused only as unknown. The malformed "Bearer short" gets the same `token_invalid`
  // message.
  const std::string unknown_token(43, 'x');
  // About 20,000 bytes, which the expectation shows is over the body limit and gets 413.
  const std::string oversized = R"({"email":")" + std::string(20'000, 'a') + R"(","password":"secret1"})";
  struct Case {
    Call call;
    int status;
    std::string message;
  };
  // A request body with invalid UTF-8 inside a string gets `body_not_object`, the same message as
  // broken JSON. An extra path segment is 404 even for OPTIONS.
  const Case cases[] = {
      {{"GET", "/users.php"}, 401, std::string(messages::token_missing)},
      {{"GET", "/users.php", std::nullopt, "Basic YW5uOnB3"}, 401, std::string(messages::token_invalid)},
      {{"GET", "/users.php", std::nullopt, "Bearer short"}, 401, std::string(messages::token_invalid)},
      {{"GET", "/users.php", std::nullopt, bearer(unknown_token)}, 401, std::string(messages::token_invalid)},
      {{"PUT", "/users.php", R"({"id":1,"name":"A","email":"a@b.c"})"}, 401, std::string(messages::token_missing)},
      {{"DELETE", "/users.php", R"({"id":1})", bearer(unknown_token)}, 401, std::string(messages::token_invalid)},
      {{"POST", "/login.php", "{\"email\":"}, 400, std::string(messages::body_not_object)},
      {{"POST", "/login.php", R"(["a@b.c","pw"])"}, 400, std::string(messages::body_not_object)},
      {{"POST", "/login.php", "{\"email\":\"\xFF@b.c\",\"password\":\"x\"}"},
       400,
       std::string(messages::body_not_object)},
      {{"POST", "/login.php", R"({"email":true,"password":"secret1"})"}, 400, "Member 'email' must be a string"},
      {{"POST", "/login.php", R"({"email":"a@b.c"})"}, 400, std::string(messages::login_fields_required)},
      {{"POST", "/register.php", R"({"name":"Ann"})"}, 400, std::string(messages::registration_fields_required)},
      {{"POST", "/login.php", R"({"email":"nobody@example.com","password":"secret1"})"},
       401,
       std::string(messages::bad_credentials)},
      {{"POST", "/login.php", oversized}, 413, std::string(messages::body_too_large)},
      {{"GET", "/login.php"}, 405, std::string(messages::method_not_allowed)},
      {{"PATCH", "/users.php", "{}"}, 405, std::string(messages::method_not_allowed)},
      {{"GET", "/other.php"}, 404, std::string(messages::not_found)},
      {{"OPTIONS", "/users.php/extra"}, 404, std::string(messages::not_found)},
  };
  for (const auto& c : cases) {
    const auto reply = call(c.call);
    // Truncated to 120 characters below so that the oversized body does not flood the failure
    // output.
    const std::string context = c.call.method + " " + c.call.path + " " + c.call.body.value_or("");
    EXPECT_EQ(reply.status, c.status) << context.substr(0, 120);
    expect_envelope_with_origin(reply, context.substr(0, 120));
    // The default of true makes a missing `success` member fail, not pass.
    EXPECT_EQ(reply.json.value("success", true), false) << context.substr(0, 120);
    EXPECT_EQ(reply.json.value("message", ""), c.message) << context.substr(0, 120);
  }
  // Each 405 names the methods that the path does accept.
  EXPECT_EQ(call({"GET", "/login.php"}).header("Allow"), "POST, OPTIONS");
  EXPECT_EQ(call({"PATCH", "/users.php", "{}"}).header("Allow"), "GET, PUT, DELETE, OPTIONS");
}

TEST_F(ServiceHttp, ChunkedBodiesAreRefusedBeforeBeingRead) {
  // The body limit only holds for bodies with a Content-Length, so any other framing is
  // turned away. The body here never ends: the answer must come without waiting for it.
  const tolvex::testing::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(service_->port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The 5-second receive timeout ends the read loop if the server waits for the body instead of
  // answering.
  const timeval timeout{5, 0};
  ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  // The chunk size 400 is hexadecimal, 1024, matching the 1024 'a' bytes. No zero-length chunk
  // follows, so the body never ends.
  const std::string request =
      "POST /api/login.php HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: tolvex://localhost\r\n"
      "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" +
      std::string(1024, 'a') + "\r\n";
  // `MSG_NOSIGNAL` turns a write to a connection the server already closed into an error instead
  // of a SIGPIPE.
  ASSERT_EQ(::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));

  std::string answer;
  char buffer[4096];
  // Reads until the envelope's final `"}` appears, until the connection closes, or until the
  // timeout expires.
  while (answer.find("\"}") == std::string::npos) {
    const auto got = ::recv(socket.get(), buffer, sizeof buffer, 0);
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  // 411 is Length Required: the server answers before reading any of the body.
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 411 ")) << answer;
  EXPECT_NE(answer.find("Access-Control-Allow-Origin: *\r\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find(messages::length_required), std::string::npos) << answer;
}

TEST_F(ServiceHttp, AccountLifecycleThroughEveryEndpoint) {
  const auto registered = register_account("Ann Lee", "Ann.Lee@example.com", "ann-password");
  EXPECT_EQ(registered.status, 201);
  expect_envelope_with_origin(registered, "register");
  EXPECT_EQ(registered.json["success"], true);
  ASSERT_EQ(register_account("Bob", "bob@example.com", "bob-password").status, 201);

  // Addresses match regardless of case, and the record comes back as registered.
  const auto login =
      call({"POST", "/login.php", body_of({{"email", "ann.lee@EXAMPLE.com"}, {"password", "ann-password"}})});
  ASSERT_EQ(login.status, 200) << login.body;
  expect_envelope_with_origin(login, "login");
  const auto token = login.json.value("token", "");
  // The token has 43 characters, the same length the refusal test relies on for its unknown token.
  EXPECT_EQ(token.size(), 43u);
  const auto& user = login.json["user"];
  EXPECT_TRUE(user["id"].is_number_integer());
  EXPECT_EQ(user["name"], "Ann Lee");
  EXPECT_EQ(user["email"], "Ann.Lee@example.com");
  EXPECT_TRUE(
      std::regex_match(user["created_at"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));

  // The list holds exactly the contract's members, oldest account first.
  auto users = list(token);
  // Two accounts exist: this test's and Bob's, listed oldest first.
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0]["email"], "Ann.Lee@example.com");
  EXPECT_EQ(users[1]["email"], "bob@example.com");
  // The listed record must equal the record that login returned, member for member.
  EXPECT_EQ(users[0], user);
  for (const auto& record : users) {
    EXPECT_EQ(record.size(), 4u) << record.dump();  // nothing else, above all no password hash
  }
  // Kept as a JSON value so that it is sent back with the same JSON type it came in.
  const auto bob_id = users[1]["id"];

  const auto rename =
      call({"PUT", "/users.php", body_of({{"id", bob_id}, {"name", " Robert "}, {"email", "bob@example.com"}}),
            bearer(token)});
  EXPECT_EQ(rename.status, 200);
  expect_envelope_with_origin(rename, "PUT");
  EXPECT_EQ(rename.json, json({{"success", true}, {"message", messages::user_updated}}));
  // The name is stored with its spaces, exactly as sent.
  EXPECT_EQ(list(token)[1]["name"], " Robert ");

  // The id may also come as the digits in a string.
  const auto by_string_id =
      call({"PUT", "/users.php",
            body_of({{"id", std::to_string(bob_id.get<long long>())}, {"name", "Rob"}, {"email", "rob@example.com"}}),
            bearer(token)});
  EXPECT_EQ(by_string_id.status, 200);
  EXPECT_EQ(list(token)[1]["email"], "rob@example.com");

  // The new address matches Ann's regardless of case, so the update is refused with 409.
  const auto taken =
      call({"PUT", "/users.php", body_of({{"id", bob_id}, {"name", "Rob"}, {"email", "ANN.LEE@example.com"}}),
            bearer(token)});
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(taken.json["message"], messages::email_taken);
  const auto missing =
      call({"PUT", "/users.php", body_of({{"id", 999999}, {"name", "X"}, {"email", "x@example.com"}}), bearer(token)});
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.json["message"], messages::user_not_found);

  const auto removed = call({"DELETE", "/users.php", body_of({{"id", bob_id}}), bearer(token)});
  EXPECT_EQ(removed.status, 200);
  EXPECT_EQ(removed.json, json({{"success", true}, {"message", messages::user_deleted}}));
  EXPECT_EQ(list(token).size(), 1u);
  // A second delete of the same id gives 404.
  EXPECT_EQ(call({"DELETE", "/users.php", body_of({{"id", bob_id}}), bearer(token)}).status, 404);

  // Deleting one's own account ends its sessions; the client then signs out on the 401.
  EXPECT_EQ(call({"DELETE", "/users.php", body_of({{"id", user["id"]}}), bearer(token)}).status, 200);
  const auto after = call({"GET", "/users.php", std::nullopt, bearer(token)});
  EXPECT_EQ(after.status, 401);
  expect_envelope_with_origin(after, "GET after deleting oneself");
}

// One address is registered first, so the case-changed copy below collides with it.
TEST_F(ServiceHttp, RegistrationRefusesDuplicatesAndBadFields) {
  ASSERT_EQ(register_account("Ann", "ann@example.com", "secret1").status, 201);
  struct Case {
    const char* name;
    const char* email;
    const char* password;
    int status;
    std::string_view message;
  };
  const Case cases[] = {
      {"Other Ann", "ANN@example.com", "secret2", 409, messages::email_taken},
      {"Ann", "ann@example", "secret1", 400, messages::email_invalid},
      {"Ann", "ann2@example.com", "12345", 400, messages::password_too_short},
      {"  ", "ann3@example.com", "secret1", 400, messages::registration_fields_required},
  };
  for (const auto& c : cases) {
    const auto reply = register_account(c.name, c.email, c.password);
    EXPECT_EQ(reply.status, c.status) << c.email;
    expect_envelope_with_origin(reply, c.email);
    EXPECT_EQ(reply.json.value("message", ""), c.message) << c.email;
  }
  // None of the refused registrations left an account behind.
  EXPECT_EQ(list(sign_in("ann@example.com", "secret1")).size(), 1u);
}

TEST_F(ServiceHttp, WrongPasswordAndUnknownAddressLookTheSame) {
  ASSERT_EQ(register_account("Ann", "ann@example.com", "secret1").status, 201);
  const auto wrong_password =
      call({"POST", "/login.php", body_of({{"email", "ann@example.com"}, {"password", "secret2"}})});
  const auto unknown =
      call({"POST", "/login.php", body_of({{"email", "nobody@example.com"}, {"password", "secret1"}})});
  EXPECT_EQ(wrong_password.status, 401);
  EXPECT_EQ(wrong_password.status, unknown.status);
  // Status and body match byte for byte, so an answer does not reveal whether an address is
  // registered.
  EXPECT_EQ(wrong_password.body, unknown.body);
}

TEST_F(ServiceHttp, SecretsStayOutOfTheDatabaseAndTheLog) {
  const std::string password = "correct-horse-battery-staple";
  ASSERT_EQ(register_account("Ann", "ann@example.com", password).status, 201);
  const auto token = sign_in("ann@example.com", password);
  ASSERT_FALSE(token.empty());
  list(token);

  // The "-wal" file is SQLite's write-ahead log, where recent writes may still sit. Both files are
  // searched as raw bytes.
  for (const auto* suffix : {"", "-wal"}) {
    const auto bytes = tolvex::testing::read_file(service_->database().string() + suffix);
    EXPECT_EQ(bytes.find(password), std::string::npos) << suffix;
    EXPECT_EQ(bytes.find(token), std::string::npos) << suffix;
  }
  sqlite3* raw = nullptr;
  // The database is opened read-only, side by side with the running service.
  ASSERT_EQ(sqlite3_open_v2(service_->database().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const tolvex::accounts::DatabaseHandle db(raw);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT password_hash FROM users", -1, &statement, nullptr), SQLITE_OK);
  const tolvex::accounts::StatementHandle query(statement);
  // Only the first row is read; the stored value must be in Argon2id's `$argon2id$` string form,
  // not the password.
  ASSERT_EQ(sqlite3_step(query.get()), SQLITE_ROW);
  EXPECT_TRUE(
      std::string(reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0))).starts_with("$argon2id$"));

  // The server logs a request just after answering it, on the worker that served it, so lines
  // may lag and may land out of order; wait for all of them.
  const std::array<std::string_view, 3> expected_lines = {"POST /api/register.php 201", "POST /api/login.php 200",
                                                          "GET /api/users.php 200"};
  const auto all_logged = [&] {
    const auto log = service_->log();
    return std::ranges::all_of(expected_lines, [&](auto line) { return log.find(line) != std::string::npos; });
  };
  // The log is polled every 10 ms, for up to 5 seconds.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!all_logged() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  const auto log = service_->log();
  for (const auto line : expected_lines) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  EXPECT_EQ(log.find(password), std::string::npos);
  EXPECT_EQ(log.find(token), std::string::npos);
}

TEST_F(ServiceHttp, ConcurrentRequestsStayConsistent) {
  const auto token = new_session("owner");
  // Workers only count outcomes in atomics; the main thread checks the counts after the join.
  std::atomic<int> created_shared{0};
  std::atomic<int> refused_shared{0};
  std::atomic<int> failed{0};
  {
    // The jthreads join when this block ends, so every count is final before the checks.
    std::vector<std::jthread> clients;
    for (int t = 0; t < 8; ++t) {
      clients.emplace_back([&, t] {
        // Everyone races for one address; exactly one may win it.
        const auto shared = register_account("Racer", "race@example.com", "secret1").status;
        if (shared == 201) ++created_shared;
        if (shared == 409) ++refused_shared;
        for (int i = 0; i < 10; ++i) {
          const auto email = "c" + std::to_string(t) + "-" + std::to_string(i) + "@example.com";
          if (register_account("Client", email, "secret1").status != 201) ++failed;
          // Each worker makes ten registrations and ten lists, and any unexpected status adds to
          // `failed`.
          if (send(service_->port(), {"GET", "/users.php", std::nullopt, bearer(token)}).status != 200) ++failed;
        }
      });
    }
  }
  EXPECT_EQ(created_shared, 1);
  EXPECT_EQ(refused_shared, 7);
  EXPECT_EQ(failed, 0);
  // The owner, the one racing winner and 8 × 10 new accounts give 82 records.
  EXPECT_EQ(list(token).size(), 1u + 1u + 80u);
}

TEST(ServiceSessions, TokensExpireAfterTheConfiguredLifetime) {
  // Its own service, because this test needs a token lifetime of one second.
  RunningService service({.extra_args = {"--token-lifetime", "1s"}});
  const auto call = [&](const Call& request) { return send(service.port(), request); };
  ASSERT_EQ(call({"POST", "/register.php", R"({"name":"Ann","email":"ann@example.com","password":"secret1"})"}).status,
            201);
  // The time is taken before the login, so the margin past expiry is 100 ms minus however long the
  // login took.
  const auto signed_in = std::chrono::steady_clock::now();
  const auto token =
      call({"POST", "/login.php", R"({"email":"ann@example.com","password":"secret1"})"}).json.value("token", "");
  EXPECT_EQ(call({"GET", "/users.php", std::nullopt, bearer(token)}).status, 200);

  std::this_thread::sleep_until(signed_in + 1100ms);
  const auto expired = call({"GET", "/users.php", std::nullopt, bearer(token)});
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.header("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(expired.json.value("message", ""), messages::token_expired);

  // A new login gets a working token after the old one has expired.
  const auto fresh =
      call({"POST", "/login.php", R"({"email":"ann@example.com","password":"secret1"})"}).json.value("token", "");
  EXPECT_EQ(call({"GET", "/users.php", std::nullopt, bearer(fresh)}).status, 200);
}

TEST(ServicePasswords, WeakHashesAreUpgradedOnSignIn) {
  tolvex::testing::TempDir dir;
  const auto database = dir.path() / "accounts.db";
  {
    // The block ends this service before the next one opens the same database file.
    RunningService fast({.database = database});
    ASSERT_EQ(
        send(fast.port(), {"POST", "/register.php", R"({"name":"Ann","email":"ann@example.com","password":"secret1"})"})
            .status,
        201);
  }
  // The database is reopened on each call; return codes are not checked, so a failure shows up as
  // an unexpected hash.
  const auto stored_hash = [&] {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const tolvex::accounts::DatabaseHandle db(raw);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT password_hash FROM users", -1, &statement, nullptr);
    const tolvex::accounts::StatementHandle query(statement);
    sqlite3_step(query.get());
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0)));
  };
  // The default service hashes with `m=8`, i.e. 8 KiB of Argon2 memory.
  EXPECT_NE(stored_hash().find("m=8,"), std::string::npos) << stored_hash();

  RunningService real({.fast_hashing = false, .database = database});
  const auto login = send(real.port(), {"POST", "/login.php", R"({"email":"ann@example.com","password":"secret1"})"});
  EXPECT_EQ(login.status, 200);
  // A sign-in on the service started without fast hashing rewrites the stored hash with `m=65536`.
  EXPECT_NE(stored_hash().find("m=65536,"), std::string::npos) << stored_hash();
}

TEST(ServiceProcess, CommandLineOutcomes) {
  tolvex::testing::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    const char* output;  // expected on standard output (help) or standard error
  };
  // Help exits with 0. An unknown option, or a listen address other than loopback, exits with 2. A
  // database path that cannot be created exits with 1.
  const Case cases[] = {
      {{"--help"}, 0, "--token-lifetime"},
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"--listen", "0.0.0.0:0", "--database", (dir.path() / "a.db").string()}, 2, "plain HTTP"},
      {{"--database", "/proc/no/such/dir/a.db"}, 1, "cannot create database"},
  };
  for (const auto& c : cases) {
    // The binary path comes from the `TOLVEX_ACCOUNTS_BIN` macro.
    std::vector<std::string> argv{TOLVEX_ACCOUNTS_BIN};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    tolvex::testing::ChildProcess process(argv, dir.path() / "err.log");
    const auto out = process.read_all(5s);
    EXPECT_EQ(process.wait(5s), c.exit_status) << c.args.front();
    // Standard output and standard error are searched together, so the fragment may appear in
    // either.
    EXPECT_NE((out + tolvex::testing::read_file(dir.path() / "err.log")).find(c.output), std::string::npos)
        << c.args.front();
  }
}

TEST(ServiceProcess, StopsCleanlyOnSigtermAndRefusesABusyPort) {
  // Five users are seeded, so with Ann the list holds 6, and the first seeded account comes first
  // as the oldest.
  RunningService service({.extra_args = {"--seed-users", "5"}});
  const auto reply = send(
      service.port(), {"POST", "/register.php", R"({"name":"Ann","email":"ann@example.com","password":"secret1"})"});
  ASSERT_EQ(reply.status, 201);
  const auto token = send(service.port(), {"POST", "/login.php", R"({"email":"ann@example.com","password":"secret1"})"})
                         .json.value("token", "");
  const auto users = send(service.port(), {"GET", "/users.php", std::nullopt, bearer(token)}).json["users"];
  ASSERT_EQ(users.size(), 6u);
  EXPECT_EQ(users[0]["email"], "seed-1@example.test");

  tolvex::testing::TempDir dir;
  // A second process asked to listen on the port already in use must exit with 1 and say it cannot
  // listen.
  tolvex::testing::ChildProcess second({TOLVEX_ACCOUNTS_BIN, "--listen", "127.0.0.1:" + std::to_string(service.port()),
                                        "--database", (dir.path() / "b.db").string(), "--insecure-fast-hashing"},
                                       dir.path() / "err.log");
  EXPECT_EQ(second.wait(5s), 1);
  EXPECT_NE(tolvex::testing::read_file(dir.path() / "err.log").find("cannot listen"), std::string::npos);

  // SIGTERM must lead to an exit status of 0 within 5 seconds.
  service.process().send_signal(SIGTERM);
  EXPECT_EQ(service.process().wait(5s), 0);
}

}  // namespace
