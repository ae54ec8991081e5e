/*
 * Drives the service through the sequence of requests the desktop client makes. Each check sends
 * one request through HttpClient, hands the answer to the verdict functions, and folds the
 * resulting Problems into one CheckResult with judge. Prober holds the client, the options and the
 * results in the order they were recorded. The read-only checks run first: preflights, calls
 * without a valid token, and a refused login. The write checks run only with options.write set,
 * and each step feeds the next one with a registration, a login token or the listed ids. When a
 * step fails, a SKIP is recorded and the sequence stops, though the first account is still deleted
 * once its id is known. The remaining free functions turn results into printed lines, a summary
 * and the failure flag.
 */
#include "probe.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "verdicts.hpp"

namespace tolvex::checker {
namespace {

using nlohmann::json;
// Members go out in the order the client writes them.
using ordered_json = nlohmann::ordered_json;

constexpr std::string_view client_accept = "application/json, text/plain, */*";

struct Account {
  std::string name;
  std::string email;
  std::string password;
};

// With no problems the check passes with pass_detail. When any problem is a failure, the outcome
// is FAIL and the detail lists only the failure texts. Otherwise it is WARN with every warning.
// For example, {warn A, fail B, fail C} gives FAIL "B; C".
CheckResult judge(std::string name, const Problems& problems, std::string pass_detail) {
  const bool failed =
      std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return p.severity == Severity::fail; });
  if (problems.empty()) return {std::move(name), Outcome::pass, std::move(pass_detail)};
  std::string detail;
  for (const auto& problem : problems) {
    if (failed && problem.severity == Severity::warn) continue;  // the failures matter first
    if (!detail.empty()) detail += "; ";
    detail += problem.text;
  }
  return {std::move(name), failed ? Outcome::fail : Outcome::warn, std::move(detail)};
}

void append(Problems& to, const Problems& from) {
  to.insert(to.end(), from.begin(), from.end());
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Matches email case-insensitively and skips records that are not objects or whose email is not a
// string. It returns nullptr when nothing matches, and a pointer into users otherwise, so users
// must outlive the result.
const json* find_user(const json& users, const std::string& email) {
  for (const auto& record : users) {
    const auto it = record.find("email");
    if (record.is_object() && it != record.end() && it->is_string() && lower(it->get<std::string>()) == lower(email)) {
      return &record;
    }
  }
  return nullptr;
}

class Prober {
 public:
  Prober(HttpClient& client, const ProbeOptions& options) : client_(client), options_(options) {}

  // Results appear in the order the checks are called here, which is also the printed order.
  std::vector<CheckResult> run() {
    check_preflight("login.php", {"POST", {"content-type"}});
    check_preflight("register.php", {"POST", {"content-type"}});
    check_preflight("users.php", {"GET", {"authorization"}});
    check_preflight("users.php", {"PUT", {"authorization", "content-type"}});
    check_preflight("users.php", {"DELETE", {"authorization", "content-type"}});
    check_unauthorized("GET users.php without a token", std::nullopt);
    check_unauthorized("GET users.php with an unknown token",
                       "Bearer tolvex-check-" + options_.run_id + "-not-a-token");
    check_refusal("POST login.php with unknown credentials", "login.php",
                  ordered_json{{"email", "tolvex-check-" + options_.run_id + "-nobody@example.com"},
                               {"password", "wrong-" + options_.run_id}});
    if (options_.write) {
      run_write_checks();
    } else {
      skip("register, sign in, list, edit, delete", "pass --write to run them with two throwaway accounts");
    }
    // results_ is moved out; run_checks builds a fresh Prober for every run.
    return std::move(results_);
  }

 private:
  // Content-Type and the compact, key-ordered JSON body are added only when a body is given, and
  // Authorization only when a value is given.
  HttpExchange call(std::string method, std::string_view path, const std::optional<std::string>& authorization,
                    const std::optional<ordered_json>& body) {
    HttpCall request{std::move(method), options_.base_url + "/" + std::string(path), {}, std::nullopt};
    request.headers.emplace_back("Origin", options_.origin);
    request.headers.emplace_back("Accept", client_accept);
    if (body) {
      request.headers.emplace_back("Content-Type", "application/json");
      request.body = body->dump();
    }
    if (authorization) request.headers.emplace_back("Authorization", *authorization);
    return client_.send(request);
  }

  // Turns a token into the optional Authorization value that call expects.
  static std::optional<std::string> bearer(const std::string& token) { return "Bearer " + token; }

  void record(CheckResult result) { results_.push_back(std::move(result)); }
  void skip(std::string name, std::string why) { record({std::move(name), Outcome::skip, std::move(why)}); }

  // Sends a preflight the way a browser would: OPTIONS plus Access-Control-Request-Method and
  // Access-Control-Request-Headers. The pass detail is built every time, but judge uses it only
  // when nothing is wrong.
  void check_preflight(std::string_view path, const PreflightRequest& preflight) {
    HttpCall request{"OPTIONS", options_.base_url + "/" + std::string(path), {}, std::nullopt};
    request.headers.emplace_back("Origin", options_.origin);
    request.headers.emplace_back("Accept", "*/*");
    request.headers.emplace_back("Access-Control-Request-Method", std::string(preflight.method));
    std::string requested;
    // The header names are joined with a bare comma, so {"authorization", "content-type"} becomes
    // "authorization,content-type".
    for (const auto header : preflight.headers) requested += (requested.empty() ? "" : ",") + std::string(header);
    request.headers.emplace_back("Access-Control-Request-Headers", requested);
    const auto answer = client_.send(request);
    record(
        judge("preflight " + std::string(preflight.method) + " " + std::string(path),
              preflight_problems(answer, options_.origin, preflight),
              describe_status(answer) + ", allows the origin, " + std::string(preflight.method) + " and " + requested));
  }

  void check_unauthorized(std::string name, const std::optional<std::string>& authorization) {
    const auto answer = call("GET", "users.php", authorization, std::nullopt);
    const auto reading = read_envelope(answer);
    auto problems = unauthorized_problems(answer, reading);
    // The origin is checked only when there was an answer; otherwise unauthorized_problems has
    // already reported the missing answer.
    if (answer.status) append(problems, origin_problems(answer, options_.origin));
    record(judge(std::move(name), problems, "401 with a JSON message and Access-Control-Allow-Origin"));
  }

  void check_refusal(std::string name, std::string_view path, const ordered_json& body) {
    const auto answer = call("POST", path, std::nullopt, body);
    const auto reading = read_envelope(answer);
    auto problems = refusal_problems(answer, reading);
    if (answer.status) append(problems, origin_problems(answer, options_.origin));
    std::string detail = describe_status(answer) + " refusal";
    // When the server gave a message, the pass detail quotes it after the status.
    if (reading.envelope) {
      if (auto message = envelope_message(*reading.envelope)) detail += " \"" + *message + "\"";
    }
    record(judge(std::move(name), problems, detail));
  }

  // Sends a request that must succeed and returns its envelope when it did.
  std::optional<json> expect_success(std::string name, std::string method, std::string_view path,
                                     const std::optional<std::string>& authorization,
                                     const std::optional<ordered_json>& body,
                                     const std::function<void(const json&, Problems&)>& inspect = {}) {
    // inspect runs whenever there is an envelope, even on a wrong status, so its findings add to
    // the status problems.
    const auto answer = call(std::move(method), path, authorization, body);
    const auto reading = read_envelope(answer);
    auto problems = success_problems(answer, reading);
    if (answer.status) append(problems, origin_problems(answer, options_.origin));
    if (reading.envelope && inspect) inspect(*reading.envelope, problems);
    const auto result = judge(std::move(name), problems, describe_status(answer) + ", success");
    // A WARN still counts as a success, so warnings never stop the steps that follow.
    const bool passed = result.outcome != Outcome::fail;
    record(result);
    if (!passed) return std::nullopt;
    return reading.envelope;
  }

  // Checks that `users` is an array and that each record is well formed, then hands the array to
  // inspect.
  std::optional<json> list_users(std::string name, const std::string& token,
                                 const std::function<void(const json&, Problems&)>& inspect) {
    auto envelope = expect_success(std::move(name), "GET", "users.php", bearer(token), std::nullopt,
                                   [&](const json& body, Problems& problems) {
                                     const auto users = body.find("users");
                                     if (users == body.end() || !users->is_array()) {
                                       problems.push_back({Severity::fail, "`users` is missing or not an array"});
                                       return;
                                     }
                                     for (const auto& record : *users) append(problems, user_record_problems(record));
                                     inspect(*users, problems);
                                   });
    if (!envelope) return std::nullopt;
    // Cannot throw: an envelope comes back only without failures, and a missing or non-array
    // `users` is a failure.
    return envelope->at("users");
  }

  void run_write_checks() {
    // Both accounts share one password and differ by tag. The run id keeps their addresses from
    // clashing with earlier runs.
    const auto make_account = [&](std::string_view tag) {
      return Account{"Tolvex Check " + std::string(tag),
                     "tolvex-check-" + options_.run_id + "-" + std::string(tag) + "@example.com",
                     "Tc-" + options_.run_id};
    };
    const auto first = make_account("a");
    const auto second = make_account("b");
    const auto register_body = [](const Account& account) {
      return ordered_json{{"name", account.name}, {"email", account.email}, {"password", account.password}};
    };
    const std::string not_run = "not run: an earlier step failed";

    // Without the first account, none of the later steps can run.
    if (!expect_success("POST register.php (new account)", "POST", "register.php", std::nullopt,
                        register_body(first))) {
      skip("write checks", not_run);
      return;
    }
    // A failed second registration does not stop the sequence; the list check then only requires
    // the first account, and editing and deleting are skipped.
    const bool second_registered = expect_success("POST register.php (second account)", "POST", "register.php",
                                                  std::nullopt, register_body(second))
                                       .has_value();
    // Re-registering the first account's address must be refused.
    check_refusal("POST register.php with an address already registered", "register.php", register_body(first));

    std::string token;
    // The result is not examined here. The token is captured only when it is a non-empty string,
    // and an empty token below stands for a failed login.
    expect_success(
        "POST login.php with valid credentials", "POST", "login.php", std::nullopt,
        ordered_json{{"email", first.email}, {"password", first.password}}, [&](const json& body, Problems& problems) {
          const auto found = body.find("token");
          if (found == body.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
            problems.push_back({Severity::fail, "`token` is missing or not a non-empty string"});
          } else {
            token = found->get<std::string>();
          }
          const auto user = body.find("user");
          if (user == body.end()) {
            problems.push_back({Severity::fail, "`user` is missing; the dashboard shows the signed-in user from it"});
            return;
          }
          append(problems, user_record_problems(*user));
          // The single user is wrapped in an array so that find_user's case-insensitive email
          // match can be reused.
          if (user->is_object() && !find_user(json::array({*user}), first.email)) {
            problems.push_back({Severity::fail, "`user` is not the account that signed in"});
          }
        });
    // Without a token, users.php cannot be called, so cleanup is impossible as well.
    if (token.empty()) {
      skip("list, edit, delete",
           not_run + "; the throwaway accounts " + first.email + " and " + second.email + " may remain on the service");
      return;
    }

    // The ids are kept as json values, so the PUT and DELETE bodies send them back with the type
    // the service used, whether number or string.
    std::optional<json> second_id;
    std::optional<json> first_id;
    list_users("GET users.php with the session token", token, [&](const json& users, Problems& problems) {
      const auto* a = find_user(users, first.email);
      const auto* b = find_user(users, second.email);
      if (!a || (second_registered && !b)) {
        problems.push_back({Severity::fail, "the list lacks a newly registered account"});
        return;
      }
      first_id = a->at("id");
      if (b) second_id = b->at("id");
    });
    // Without the second account's id, editing and deleting are skipped, but the first account is
    // still removed when its id was found.
    if (!second_id) {
      skip("edit, delete", not_run);
      cleanup(token, first_id);
      return;
    }

    const std::string new_name = second.name + " renamed";
    // The PUT sends the id, the new name and the unchanged email.
    const bool updated = expect_success("PUT users.php renaming the second account", "PUT", "users.php", bearer(token),
                                        ordered_json{{"id", *second_id}, {"name", new_name}, {"email", second.email}})
                             .has_value();
    if (updated) {
      // The follow-up list runs only when the PUT itself did not fail.
      list_users("GET users.php shows the edit", token, [&](const json& users, Problems& problems) {
        const auto* b = find_user(users, second.email);
        // A missing name becomes null, which never equals new_name, so it is reported as well.
        if (!b || b->value("name", json()) != new_name) {
          problems.push_back({Severity::fail,
                              "the edited account does not carry the new name: the `id` in the PUT body "
                              "must choose the record"});
        }
      });
    }

    const bool deleted = expect_success("DELETE users.php removing the second account", "DELETE", "users.php",
                                        bearer(token), ordered_json{{"id", *second_id}})
                             .has_value();
    if (deleted) {
      list_users("GET users.php no longer lists it", token, [&](const json& users, Problems& problems) {
        if (find_user(users, second.email)) {
          problems.push_back({Severity::fail,
                              "the deleted account is still listed: the `id` in the DELETE body must "
                              "choose the record"});
        }
      });
    }
    // Runs last, after every call that uses this account's token.
    cleanup(token, first_id);
  }

  // Does nothing when the first account's id was never learned.
  void cleanup(const std::string& token, const std::optional<json>& own_id) {
    if (!own_id) return;
    expect_success("DELETE users.php removing the first account (clean-up)", "DELETE", "users.php", bearer(token),
                   ordered_json{{"id", *own_id}});
  }

  HttpClient& client_;
  // Held by reference, so the caller's ProbeOptions must outlive the Prober; run_checks keeps it
  // alive for the whole run.
  const ProbeOptions& options_;
  std::vector<CheckResult> results_;
};

std::string_view label(Outcome outcome) {
  switch (outcome) {
    case Outcome::pass:
      return "PASS";
    case Outcome::warn:
      return "WARN";
    case Outcome::fail:
      return "FAIL";
    case Outcome::skip:
      return "SKIP";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

}  // namespace

std::vector<CheckResult> run_checks(HttpClient& client, const ProbeOptions& options) {
  return Prober(client, options).run();
}

// For example: "PASS  preflight POST login.php: 204, allows the origin, POST and content-type".
std::string format_result(const CheckResult& result) {
  return std::string(label(result.outcome)) + "  " + result.name + ": " + result.detail;
}

// For example: "9 passed, 1 failed, 2 warnings, 1 skipped".
std::string format_summary(const std::vector<CheckResult>& results) {
  const auto count = [&](Outcome outcome) {
    return std::to_string(
        std::count_if(results.begin(), results.end(), [&](const auto& r) { return r.outcome == outcome; }));
  };
  return count(Outcome::pass) + " passed, " + count(Outcome::fail) + " failed, " + count(Outcome::warn) +
         " warnings, " + count(Outcome::skip) + " skipped";
}

bool any_failed(const std::vector<CheckResult>& results) {
  return std::any_of(results.begin(), results.end(), [](const auto& r) { return r.outcome == Outcome::fail; });
}

}  // namespace tolvex::checker
