/*
 * Runs HttpService against a real HTTP server on 127.0.0.1. One LoopbackServer lives for the whole
 * suite, and each test creates clients with create_client, then sends requests and blocks on their
 * completion callbacks. The service's scope covers only that server's port, so other ports, and
 * redirects that leave it, must be refused. The cases cover method, query, header and body
 * encoding, response types, redirect limits, timeouts, refused arguments, client lifetime, and
 * read_duration's two duration forms.
 */
#include "core/http_service.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "core/refusals.hpp"

namespace {

using namespace tolvex::core;

// A loopback server: /echo describes the request it got, the others answer in set ways.
class LoopbackServer {
 public:
  LoopbackServer() {
    // The echo handler reports the method, query parameters, three request headers and the raw
    // body as JSON, so tests can compare what actually went over the wire.
    const auto echo = [](const httplib::Request& request, httplib::Response& response) {
      Json params = Json::object();
      for (const auto& [name, value] : request.params) params[name] = value;
      Json seen{{"method", request.method},
                {"params", params},
                {"contentType", request.get_header_value("Content-Type")},
                {"custom", request.get_header_value("X-Custom")},
                {"authorization", request.get_header_value("Authorization")},
                {"body", request.body}};
      response.set_content(seen.dump(), "application/json");
    };
    server_.Get("/echo", echo);
    server_.Post("/echo", echo);
    server_.Put("/echo", echo);
    server_.Delete("/echo", echo);
    server_.Patch("/echo", echo);
    // /redirect/N redirects to /redirect/N-1 until 0 answers "arrived", so N is the number of
    // hops; /redirect/2 takes two redirects.
    server_.Get(R"(/redirect/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      const int left = std::stoi(request.matches[1]);
      if (left == 0) return response.set_content("\"arrived\"", "application/json");
      response.set_redirect("/redirect/" + std::to_string(left - 1));
    });
    server_.Post("/see-other",
                 [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/echo", 303); });
    server_.Get("/to-elsewhere", [this](const httplib::Request&, httplib::Response& response) {
      // The target is one port above this server, outside the client scope; port_ is read when the
      // request arrives, after binding.
      response.set_redirect("http://127.0.0.1:" + std::to_string(port_ + 1) + "/echo");
    });
    server_.Get("/cross-origin", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("http://localhost:" + std::to_string(0) + "/echo");
    });
    server_.Get("/text", [](const httplib::Request&, httplib::Response& response) {
      // Two Set-Cookie headers let the tests tell the folded headers map apart from rawHeaders.
      response.set_header("Set-Cookie", "a=1");
      response.set_header("Set-Cookie", "b=2");
      // The byte \xff is not valid UTF-8, and the text response type must replace it with U+FFFD.
      response.set_content("plain \xff text", "text/plain");
    });
    server_.Get("/bytes", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string("\x00\x01\xff", 3), "application/octet-stream");
    });
    server_.Get("/broken-json", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("{\"unfinished\": ", "application/json");
    });
    // The handler blocks until release_ is set, which only the destructor does, so it outlasts any
    // request timeout.
    server_.Get("/stalled", [this](const httplib::Request&, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return release_; });
      response.set_content("\"late\"", "application/json");
    });
    // The server binds to a free port chosen by the system; scope() and url() are built from it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() that comes before the accept loop has started would be missed, and join() would hang.
    while (!server_.is_running()) std::this_thread::yield();
  }

  // Releasing stalled handlers before stop() means no handler is left waiting on released_ while
  // the server shuts down and the thread is joined.
  ~LoopbackServer() {
    {
      const std::scoped_lock lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  HttpScope scope() const { return HttpScope({"http://127.0.0.1:" + std::to_string(port_) + "/**"}); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

class HttpServiceTest : public testing::Test {
 protected:
  // One server serves every test in the suite; it must exist before any fixture is built, because
  // service reads server->scope().
  static void SetUpTestSuite() { server = std::make_unique<LoopbackServer>(); }
  static void TearDownTestSuite() { server.reset(); }

  // Null options ask for a client with default settings; on success the reply value is the new
  // client id.
  std::uint32_t client(const Json& options = nullptr) {
    const Reply created = service.create_client(options);
    EXPECT_TRUE(created.ok) << created.value;
    return created.value.get<std::uint32_t>();
  }

  Reply request(std::uint32_t id, Json options) {
    std::promise<Reply> answer;
    auto future = answer.get_future();
    // The callback may run on another thread, and capturing answer by reference is valid only
    // because future.get() waits for it.
    service.request(id, options, [&](Reply reply) { answer.set_value(std::move(reply)); });
    return future.get();
  }

  // The echo of a request to /echo, with `extra` merged into the options.
  Json echo(Json extra, std::string_view what) {
    Json options{{"method", "GET"}, {"url", server->url("/echo")}};
    options.update(extra);
    const Reply reply = request(client(), options);
    EXPECT_TRUE(reply.ok) << what << ": " << reply.value;
    // A failed reply yields an empty object, so each later member check fails instead of throwing.
    return reply.ok ? reply.value["data"] : Json::object();
  }

  static inline std::unique_ptr<LoopbackServer> server;
  HttpService service{server->scope(), 2};
};

TEST_F(HttpServiceTest, SendsMethodQueryHeadersAndEachBodyType) {
  struct Case {
    std::string_view name;
    std::string_view options;
    std::string_view expected;  // members of the echo that must match
  };
  // FormBody encodes a space as "+" and "&" as "%26", and sends the file part's bytes [97, 43]
  // ("a+") as "a%2B". OwnContentTypeWins shows that a caller's content-type, in any letter case,
  // replaces the body's default type.
  const Case cases[] = {
      {"LowerCaseMethod", R"({"method": "post"})", R"({"method": "POST", "body": ""})"},
      {"Put", R"({"method": "PUT"})", R"({"method": "PUT"})"},
      {"DeleteWithBody", R"({"method": "delete", "body": {"type": "Json", "payload": {"id": 3}}})",
       R"({"method": "DELETE", "body": "{\"id\":3}"})"},
      {"Query", R"({"query": {"q": "two words", "ü": "&="}})", R"({"params": {"q": "two words", "ü": "&="}})"},
      {"Headers", R"({"headers": {"X-Custom": "yes"}})", R"({"custom": "yes"})"},
      {"JsonBody", R"({"method": "POST", "body": {"type": "Json", "payload": [1, "two", null]}})",
       R"({"contentType": "application/json", "body": "[1,\"two\",null]"})"},
      {"TextBody", R"({"method": "POST", "body": {"type": "Text", "payload": "hello"}})",
       R"({"contentType": "text/plain; charset=utf-8", "body": "hello"})"},
      {"BytesBody", R"({"method": "PATCH", "body": {"type": "Bytes", "payload": [104, 105, 0]}})",
       R"({"contentType": "application/octet-stream", "body": "hi\u0000"})"},
      {"FormBody",
       R"({"method": "POST", "body": {"type": "Form", "payload": {"name": "A B&C", "upload": {"file": [97, 43]}}}})",
       R"({"contentType": "application/x-www-form-urlencoded", "body": "name=A+B%26C&upload=a%2B"})"},
      {"OwnContentTypeWins",
       R"({"method": "POST", "headers": {"content-type": "application/vnd.x+json"}, "body": {"type": "Json", "payload": 1}})",
       R"({"contentType": "application/vnd.x+json"})"},
  };
  for (const auto& [name, options, expected] : cases) {
    const Json seen = echo(Json::parse(options), name);
    const Json wanted = Json::parse(expected);
    // Only the members listed in expected are compared; everything else in the echo is ignored.
    for (const auto& [member, value] : wanted.items()) {
      EXPECT_EQ(seen[member], value) << name << ": " << member;
    }
  }
}

TEST_F(HttpServiceTest, AnswersWithTheResponseRecordInEachResponseType) {
  const auto id = client();
  // Response types are 1 for JSON, 2 for text and 3 for bytes; a request without one is parsed as
  // JSON, as the /redirect/0 request shows.
  const Reply text = request(id, {{"method", "GET"}, {"url", server->url("/text")}, {"responseType", 2}});
  ASSERT_TRUE(text.ok) << text.value;
  EXPECT_EQ(text.value["url"], server->url("/text"));
  EXPECT_EQ(text.value["status"], 200);
  EXPECT_EQ(text.value["data"], "plain \uFFFD text");
  EXPECT_EQ(text.value["headers"]["content-type"], "text/plain");
  // headers keeps the first of a repeated header, while rawHeaders keeps every value in order.
  EXPECT_EQ(text.value["headers"]["set-cookie"], "a=1");
  EXPECT_EQ(text.value["rawHeaders"]["set-cookie"], (Json{"a=1", "b=2"}));

  const Reply bytes = request(id, {{"method", "GET"}, {"url", server->url("/bytes")}, {"responseType", 3}});
  EXPECT_EQ(bytes.value["data"], (Json{0, 1, 255}));

  const Reply json = request(id, {{"method", "GET"}, {"url", server->url("/redirect/0")}});
  EXPECT_EQ(json.value["data"], "arrived");

  const Reply broken = request(id, {{"method", "GET"}, {"url", server->url("/broken-json")}, {"responseType", 1}});
  EXPECT_FALSE(broken.ok);
  EXPECT_TRUE(broken.value.get<std::string>().starts_with("the response body is not JSON")) << broken.value;
}

TEST_F(HttpServiceTest, FollowsRedirectsUpToTheClientsLimit) {
  const auto chain = [&](const Json& client_options, int hops) {
    return request(client(client_options),
                   {{"method", "GET"}, {"url", server->url("/redirect/" + std::to_string(hops))}});
  };
  // Two hops within a limit of 2 succeed, and url reports the final address rather than the
  // requested one.
  const Reply followed = chain({{"maxRedirections", 2}}, 2);
  ASSERT_TRUE(followed.ok) << followed.value;
  EXPECT_EQ(followed.value["url"], server->url("/redirect/0"));
  EXPECT_EQ(followed.value["data"], "arrived");

  EXPECT_FALSE(chain({{"maxRedirections", 1}}, 2).ok);
  // The default client follows at least three redirects.
  EXPECT_TRUE(chain(nullptr, 3).ok);

  // A limit of 0 turns following off, so the 302 itself comes back with its location header.
  const Reply unfollowed = request(client({{"maxRedirections", 0}}),
                                   {{"method", "GET"}, {"url", server->url("/redirect/1")}, {"responseType", 2}});
  EXPECT_EQ(unfollowed.value["status"], 302);
  EXPECT_EQ(unfollowed.value["headers"]["location"], "/redirect/0");

  // A 303 after a POST fetches the target without the body.
  const Reply other = request(
      client(),
      {{"method", "POST"}, {"url", server->url("/see-other")}, {"body", {{"type", "Text"}, {"payload", "gone"}}}});
  EXPECT_EQ(other.value["data"]["method"], "GET");
  EXPECT_EQ(other.value["data"]["body"], "");

  // A redirect is held to the scope like the first URL.
  const Reply away = request(client(), {{"method", "GET"}, {"url", server->url("/to-elsewhere")}});
  EXPECT_FALSE(away.ok);
  EXPECT_TRUE(away.value.get<std::string>().starts_with("url not allowed on the configured scope: ")) << away.value;
}

TEST_F(HttpServiceTest, EndsARequestAtItsTimeoutInBothForms) {
  // The two timeout forms are {secs, nanos}, here 0.2 s, and a plain number of seconds, here 1.
  // The longer connectTimeout makes the stalled response, not the connection, what times out.
  for (const Json& timeout : {Json{{"secs", 0}, {"nanos", 200'000'000}}, Json(1)}) {
    const Reply reply = request(client({{"connectTimeout", 5}}),
                                {{"method", "GET"}, {"url", server->url("/stalled")}, {"timeout", timeout}});
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.value.get<std::string>().find("timed out"), std::string::npos) << reply.value;
  }
}

TEST_F(HttpServiceTest, RefusesWhatTheScopesAndOptionsDoNotAllow) {
  const auto id = client();
  // Port 1 is outside the client scope, which covers only the loopback server's port.
  const std::string elsewhere = "http://127.0.0.1:1/echo";
  struct Case {
    std::string name;
    Json options;
    std::string text;
  };
  const auto base = [&](Json extra) {
    Json options{{"method", "GET"}, {"url", server->url("/echo")}};
    options.update(extra);
    return options;
  };
  // Each case expects the exact refusal text. A form file part naming a local path is checked
  // against a path scope, a CR/LF in a header value is rejected, and a method must be a bare HTTP
  // token.
  const Case cases[] = {
      {"OtherPort", base({{"url", elsewhere}}), refusal::url_out_of_scope(elsewhere)},
      {"NotAUrl", base({{"url", "/echo"}}), refusal::url_out_of_scope("/echo")},
      {"FilePart",
       base(Json::parse(R"({"method": "POST", "body": {"type": "Form", "payload": {"f": {"file": "/etc/passwd"}}}})")),
       refusal::path_out_of_scope("/etc/passwd")},
      {"ResponseType", base({{"responseType", 4}}),
       refusal::invalid_arguments("httpRequest", "`responseType` must be 1 (JSON), 2 (text) or 3 (bytes)")},
      {"HeaderInjection", base({{"headers", {{"X-Custom", "a\r\nX-Admin: 1"}}}}),
       refusal::invalid_arguments("httpRequest", "invalid value for header `X-Custom`")},
      {"HeaderName", base({{"headers", {{"Bad Name", "x"}}}}),
       refusal::invalid_arguments("httpRequest", "invalid header name `Bad Name`")},
      {"Method", base({{"method", "GET /admin HTTP/1.1\r\n"}}),
       refusal::invalid_arguments("httpRequest", "`method` must be an HTTP method")},
  };
  for (const auto& [name, options, text] : cases) {
    const Reply reply = request(id, options);
    EXPECT_FALSE(reply.ok) << name;
    EXPECT_EQ(reply.value, text) << name;
  }
}

TEST_F(HttpServiceTest, KnowsOnlyClientsThatWereCreatedAndNotDropped) {
  const auto id = client();
  const Json options{{"method", "GET"}, {"url", server->url("/redirect/0")}};
  EXPECT_TRUE(request(id, options).ok);
  EXPECT_TRUE(service.drop_client(id).ok);
  // After the drop, neither its id nor the next id is known; the non-number values are sent as id
  // 0, which must be unknown too.
  for (const Json& gone : {Json(id), Json(id + 1), Json("1"), Json()}) {
    const Reply reply = request(gone.is_number() ? gone.get<std::uint32_t>() : 0, options);
    EXPECT_EQ(reply.value, refusal::http_client_missing) << gone;
  }
  // A string connectTimeout and a negative redirect limit are rejected when the client is created.
  EXPECT_FALSE(service.create_client({{"connectTimeout", "soon"}}).ok);
  EXPECT_FALSE(service.create_client({{"maxRedirections", -1}}).ok);
}

TEST(Durations, ReadSecondsOrSecsAndNanos) {
  using std::chrono::milliseconds;
  // A plain number is whole seconds, and {secs, nanos} adds the parts (1 s + 500,000,000 ns = 1500
  // ms). Any positive or zero value rounds up to at least 1 ms.
  EXPECT_EQ(read_duration(3), milliseconds(3000));
  EXPECT_EQ(read_duration(Json{{"secs", 1}, {"nanos", 500'000'000}}), milliseconds(1500));
  EXPECT_EQ(read_duration(Json{{"secs", 0}, {"nanos", 1}}), milliseconds(1)) << "never zero, which means no limit";
  EXPECT_EQ(read_duration(0), milliseconds(1));
  // Negative, fractional and string values, a missing nanos member, and an array all give an empty
  // result.
  for (const Json& bad : {Json(-1), Json(1.5), Json("1"), Json{{"secs", 1}}, Json::array()}) {
    EXPECT_FALSE(read_duration(bad)) << bad;
  }
}

}  // namespace
