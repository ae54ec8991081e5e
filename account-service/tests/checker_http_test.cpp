/*
 * Runs the service-checking tool as a child process and judges it by its exit status and its
 * per-check output lines. It is pointed at the real service, at a scripted cpp-httplib server
 * whose answers can be switched to one fault at a time, at a port nothing listens on, and given
 * bad command lines. run_checker parses each outcome line into a map by check name, and lines_with
 * picks out the names with one outcome, in name order.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <functional>
#include <map>
#include <regex>
#include <thread>

#include "support/service_runner.hpp"

namespace {

using namespace std::chrono_literals;
using tolvex::testing::ChildProcess;
using tolvex::testing::RunningService;
using tolvex::testing::TempDir;

struct CheckerRun {
  int exit_status = -1;
  std::string output;
  // Keyed by check name, so a name printed twice keeps only its last line.
  std::map<std::string, std::pair<std::string, std::string>> checks;  // name -> (outcome, detail)
};

CheckerRun run_checker(std::vector<std::string> args) {
  TempDir dir;
  // The timeout flag is always prepended, so even the empty argument list in the usage test
  // carries it.
  std::vector<std::string> argv{TOLVEX_CHECK_SERVICE_BIN, "--timeout", "5"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess process(argv, dir.path() / "err.log");
  CheckerRun run;
  run.output = process.read_all(30s);
  run.exit_status = process.wait(5s);
  // Two spaces separate outcome and name; the name runs up to the first colon, and lines in any
  // other shape are ignored.
  static const std::regex line(R"(^(PASS|WARN|FAIL|SKIP)  ([^:]+): (.*)$)");
  std::istringstream lines(run.output);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    if (std::regex_match(text, match, line)) run.checks[match[2].str()] = {match[1].str(), match[3].str()};
  }
  return run;
}

std::vector<std::string> lines_with(const CheckerRun& run, const std::string& outcome) {
  std::vector<std::string> names;
  for (const auto& [name, result] : run.checks) {
    if (result.first == outcome) names.push_back(name);
  }
  return names;
}

TEST(CheckerAgainstTheService, EveryCheckPasses) {
  RunningService service;
  const auto run = run_checker({"--write", service.base_url() + "/"});
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_TRUE(lines_with(run, "FAIL").empty()) << run.output;
  EXPECT_TRUE(lines_with(run, "WARN").empty()) << run.output;
  EXPECT_TRUE(lines_with(run, "SKIP").empty()) << run.output;
  // With --write the checker runs 18 checks; the read-only run below passes 8 and skips 1.
  EXPECT_EQ(lines_with(run, "PASS").size(), 18u) << run.output;
  EXPECT_NE(run.output.find("18 passed, 0 failed"), std::string::npos);

  // The throwaway accounts are gone again.
  const auto email = "checker-owner@example.com";
  // A 201 shows this email is free, and a list holding exactly one account shows the checker's run
  // left no account behind.
  ASSERT_EQ(tolvex::testing::send(service.port(),
                                  {"POST", "/register.php",
                                   R"({"name":"O","email":")" + std::string(email) + R"(","password":"secret1"})"})
                .status,
            201);
  const auto login = tolvex::testing::send(
      service.port(), {"POST", "/login.php", R"({"email":")" + std::string(email) + R"(","password":"secret1"})"});
  const auto users = tolvex::testing::send(service.port(), {"GET", "/users.php", std::nullopt,
                                                            tolvex::testing::bearer(login.json.value("token", ""))})
                         .json["users"];
  EXPECT_EQ(users.size(), 1u) << users.dump();
}

TEST(CheckerAgainstTheService, ReadOnlyRunChangesNothing) {
  RunningService service;
  const auto run = run_checker({service.base_url()});
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(lines_with(run, "PASS").size(), 8u) << run.output;
  EXPECT_EQ(lines_with(run, "SKIP").size(), 1u) << run.output;
  // The service log holds no registration request, so the read-only run wrote nothing.
  EXPECT_EQ(service.log().find("POST /api/register.php"), std::string::npos);
}

// A stand-in service with fixed answers, correct until a fault is switched on.
struct Faults {
  bool preflight_lacks_authorization = false;
  bool preflight_not_handled = false;
  bool no_origin_on_401 = false;
  bool list_served_without_token = false;
  bool stray_text_before_json = false;
  bool doubled_origin = false;
};

class ScriptedService {
 public:
  // Faults are captured by value, so each handler keeps its own copy after the constructor
  // returns.
  explicit ScriptedService(const Faults& faults) {
    const auto origin = [faults](httplib::Response& response) {
      response.set_header("Access-Control-Allow-Origin", "*");
      // set_header adds a header rather than replacing it, so this sends a second
      // Access-Control-Allow-Origin line.
      if (faults.doubled_origin) response.set_header("Access-Control-Allow-Origin", "*");
    };
    server_.Options(".*", [faults, origin](const httplib::Request&, httplib::Response& response) {
      if (faults.preflight_not_handled) {
        response.status = 405;
        return;
      }
      origin(response);
      response.status = 204;
      response.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE");
      response.set_header("Access-Control-Allow-Headers",
                          faults.preflight_lacks_authorization ? "Content-Type" : "Content-Type, Authorization");
    });
    server_.Get("/api/users.php", [faults, origin](const httplib::Request&, httplib::Response& response) {
      if (faults.list_served_without_token) {
        origin(response);
        // An HTML page with status 200 where the checker expects a 401.
        response.set_content("<html><body>Users</body></html>", "text/html");
        return;
      }
      if (!faults.no_origin_on_401) origin(response);
      response.status = 401;
      response.set_content(R"({"success":false,"message":"Please sign in"})", "application/json");
    });
    server_.Post("/api/login.php", [faults, origin](const httplib::Request&, httplib::Response& response) {
      origin(response);
      const std::string body = R"({"success":false,"message":"Invalid email or password"})";
      // The prefix means the body no longer starts as JSON, though it is still labelled
      // application/json.
      response.set_content(faults.stray_text_before_json ? "Deprecated: mysql_connect()\n" + body : body,
                           "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The socket already listens after binding; connections queue until the loop accepts.
    thread_ = std::jthread([this] { server_.listen_after_bind(); });
  }
  // thread_ is the last member, so it is destroyed first: after stop() the jthread joins the ended
  // listen loop before server_ goes away.
  ~ScriptedService() { server_.stop(); }

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::jthread thread_;
};

TEST(CheckerAgainstABrokenService, NamesEachFault) {
  struct Case {
    const char* fault;
    Faults faults;
    std::vector<std::string> failing;
    const char* explanation;
  };
  // When Authorization is not allowed, only these three users.php preflights are expected to fail;
  // the login and register preflights still pass.
  const std::vector<std::string> users_preflights{"preflight GET users.php", "preflight PUT users.php",
                                                  "preflight DELETE users.php"};
  const std::vector<std::string> all_preflights{"preflight POST login.php", "preflight POST register.php",
                                                "preflight GET users.php", "preflight PUT users.php",
                                                "preflight DELETE users.php"};
  const std::vector<std::string> unauthorized{"GET users.php without a token", "GET users.php with an unknown token"};
  const Case cases[] = {
      {"none", {}, {}, ""},
      {"Authorization not allowed",
       {.preflight_lacks_authorization = true},
       users_preflights,
       "does not allow 'authorization'"},
      {"OPTIONS unanswered", {.preflight_not_handled = true}, all_preflights, "OPTIONS answered 405"},
      {"401 without origin", {.no_origin_on_401 = true}, unauthorized, "no Access-Control-Allow-Origin header"},
      {"list without token",
       {.list_served_without_token = true},
       unauthorized,
       "status 200; a missing, expired or unknown token must get 401"},
      {"stray text",
       {.stray_text_before_json = true},
       {"POST login.php with unknown credentials"},
       "it begins \"Deprecated: mysql_connect()\\n"},
      {"doubled origin", {.doubled_origin = true}, {}, "sent 2 times"},
  };
  // Each case starts a fresh scripted server; the "none" case expects no failures and exit status
  // 0.
  for (const auto& c : cases) {
    const ScriptedService service(c.faults);
    const auto run = run_checker({service.base_url()});
    auto failing = lines_with(run, "FAIL");
    if (std::string(c.fault) == "doubled origin") {
      EXPECT_EQ(failing.size(), 8u) << run.output;  // every answer carries the doubled header
    } else {
      auto expected = c.failing;
      // lines_with returns names in map order, so the expected list is sorted before comparing.
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(failing, expected) << c.fault << "\n" << run.output;
    }
    EXPECT_EQ(run.exit_status, failing.empty() ? 0 : 1) << c.fault;
    for (const auto& name : failing) {
      // Each failing check's detail must contain the case's explanation text.
      EXPECT_NE(run.checks.at(name).second.find(c.explanation), std::string::npos)
          << c.fault << ": " << run.checks.at(name).second;
    }
  }
}

TEST(CheckerAgainstNothing, UnreachableServiceFailsEveryCheck) {
  // A port that was just free: bind, note it, release it.
  int port = 0;
  {
    const tolvex::testing::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    port = ntohs(address.sin_port);
  }
  auto run = run_checker({"--write", "http://127.0.0.1:" + std::to_string(port) + "/api"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(lines_with(run, "PASS").empty()) << run.output;
  // operator[] inserts an empty entry when the check is absent, so a missing line fails the find
  // instead of throwing.
  EXPECT_NE(run.checks["preflight POST login.php"].second.find("no answer"), std::string::npos) << run.output;
}

TEST(CheckerCommandLine, UsageErrorsExitWithTwo) {
  // An empty address, a non-HTTP scheme and an unknown flag must each exit with status 2.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"ftp://example.org/api"}, {"--nope", "http://x"}}) {
    EXPECT_EQ(run_checker(args).exit_status, 2);
  }
}

}  // namespace
