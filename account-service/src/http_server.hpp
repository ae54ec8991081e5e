#pragma once

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>

#include "account_service.hpp"
#include "core/settings.hpp"

namespace tolvex::accounts {

// The cpp-httplib shell around AccountService: it translates requests and answers,
// adds the headers every answer needs, gives the library's own error answers an
// envelope, and logs one line per request.
class HttpServer {
 public:
  HttpServer(const AccountService& service, const core::Settings& settings);

  // Binds before serving so the real port (when 0 was asked for) can be announced.
  std::optional<std::uint16_t> bind(const std::string& host, std::uint16_t port);
  // Blocks until stop() is called from another thread.
  bool serve();
  void stop();

 private:
  const AccountService& service_;
  httplib::Server server_;
};

}  // namespace tolvex::accounts
