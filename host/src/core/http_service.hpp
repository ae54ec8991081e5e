#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/reply.hpp"
#include "core/scopes.hpp"
#include "core/task_pool.hpp"

namespace tolvex::core {

struct HttpClientOptions {
  // Absent: up to ten redirects. Zero: a redirect is answered as it is.
  std::optional<std::uint32_t> max_redirections;
  std::optional<std::chrono::milliseconds> connect_timeout;
};

enum class ResponseType { JsonValue = 1, Text = 2, Bytes = 3 };

// One request as the page described it, checked against the scopes.
struct HttpRequest {
  std::string method;
  ParsedUrl url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  std::optional<std::chrono::milliseconds> timeout;
  ResponseType response_type = ResponseType::JsonValue;
};

// Reads the page's `options` of httpRequest; the refusal text when they are not acceptable.
std::variant<HttpRequest, std::string> build_http_request(const Json& options, const HttpScope& scope);

// "timeout" and "connectTimeout": whole seconds, or an object with `secs` and `nanos`.
std::optional<std::chrono::milliseconds> read_duration(const Json& value);

// The Http module: a table of clients and the requests made through them, each on a worker
// thread. Replies to requests come back on that worker thread.
class HttpService {
 public:
  explicit HttpService(HttpScope scope, std::size_t workers = 4);
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  Reply create_client(const Json& options);
  Reply drop_client(const Json& client);
  // `done` is called exactly once, on the calling thread for a refusal, else on a worker.
  void request(const Json& client, const Json& options, std::function<void(Reply)> done);

  const HttpScope& scope() const { return scope_; }

 private:
  Reply perform(HttpRequest request, const HttpClientOptions& client) const;

  HttpScope scope_;
  std::mutex clients_mutex_;
  std::unordered_map<std::uint32_t, HttpClientOptions> clients_;
  std::atomic<bool> stopping_ = false;
  // Last member: its threads are joined before anything they use goes away.
  TaskPool pool_;
};

}  // namespace tolvex::core
