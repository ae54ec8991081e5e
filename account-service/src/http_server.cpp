#include "http_server.hpp"

#include <chrono>
#include <cstdio>
#include <memory>

#include "core/cors.hpp"
#include "core/envelope.hpp"
#include "core/request_log.hpp"

namespace tolvex::accounts {
namespace {

constexpr const char* json_content_type = "application/json; charset=utf-8";

void write_answer(core::Answer answer, httplib::Response& response) {
  response.status = answer.status;
  for (const auto& [name, value] : answer.headers) response.set_header(name, value);
  if (answer.body) {
    // Moved rather than copied: the user list runs to a hundred kilobytes.
    response.body = std::move(*answer.body);
    response.set_header("Content-Type", json_content_type);
  }
}

httplib::Headers default_headers() {
  httplib::Headers headers;
  for (const auto& [name, value] : core::answer_cors_headers()) headers.emplace(name, value);
  // Answers are data for scripts, never pages to render.
  headers.emplace("X-Content-Type-Options", "nosniff");
  return headers;
}

}  // namespace

HttpServer::HttpServer(const AccountService& service, const core::Settings& settings) : service_(service) {
  const auto threads = settings.threads;
  // The library takes ownership of the queue through a raw pointer.
  server_.new_task_queue = [threads] { return std::make_unique<httplib::ThreadPool>(threads).release(); };
  server_.set_payload_max_length(settings.max_body_bytes);
  server_.set_keep_alive_max_count(1000);
  server_.set_keep_alive_timeout(5);
  server_.set_default_headers(default_headers());
  // The library's default adds SO_REUSEPORT, which would let a second instance share
  // the port and split the traffic between two databases. SO_REUSEADDR alone still
  // allows a quick restart but makes an occupied port an error.
  server_.set_socket_options([](socket_t socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });

  // The library enforces the body limit only on bodies sent with a Content-Length; a
  // chunked body would be read whole, however large. Browsers always send a length for
  // these requests, so chunked ones are refused before anything is read.
  server_.set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
    if (!request.has_header("Transfer-Encoding")) return httplib::Server::HandlerResponse::Unhandled;
    write_answer(core::status_answer(411), response);
    response.set_header("Connection", "close");
    return httplib::Server::HandlerResponse::Handled;
  });

  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    std::optional<std::string_view> authorization;
    if (const auto found = request.headers.find("Authorization"); found != request.headers.end()) {
      authorization = found->second;
    }
    write_answer(service_.handle(core::Request{request.method, request.path, authorization, request.body}), response);
  };
  // Every method the library can route comes to the one handler, so paths and methods
  // are judged in one place and a wrong method gets 405 rather than the library's 404.
  const std::string any_path = ".*";
  server_.Get(any_path, handler);
  server_.Post(any_path, handler);
  server_.Put(any_path, handler);
  server_.Patch(any_path, handler);
  server_.Delete(any_path, handler);
  server_.Options(any_path, handler);

  // Called for every status of 400 and above, our own refusals included; those already
  // carry an envelope. The rest are answers the library made by itself.
  server_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) write_answer(core::status_answer(response.status), response);
  });
  server_.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
    write_answer(core::status_answer(500), response);
  });
  server_.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    const auto line = core::request_log_line({std::chrono::system_clock::now(), request.remote_addr, request.method,
                                              request.path, response.status, response.body.size()});
    // One write per line keeps lines from concurrent requests whole.
    std::fputs(line.c_str(), stderr);
  });
}

std::optional<std::uint16_t> HttpServer::bind(const std::string& host, std::uint16_t port) {
  if (port == 0) {
    const int chosen = server_.bind_to_any_port(host);
    if (chosen <= 0) return std::nullopt;
    return static_cast<std::uint16_t>(chosen);
  }
  if (!server_.bind_to_port(host, port)) return std::nullopt;
  return port;
}

bool HttpServer::serve() {
  return server_.listen_after_bind();
}

void HttpServer::stop() {
  server_.stop();
}

}  // namespace tolvex::accounts
