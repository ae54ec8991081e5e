#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>

#include "http.hpp"

namespace tolvex::checker {

// curl_global_init/cleanup for the life of the program.
class CurlRuntime {
 public:
  CurlRuntime();
  CurlRuntime(const CurlRuntime&) = delete;
  CurlRuntime& operator=(const CurlRuntime&) = delete;
  ~CurlRuntime();
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

class CurlClient final : public HttpClient {
 public:
  explicit CurlClient(std::chrono::seconds timeout);
  HttpExchange send(const HttpCall& call) override;

 private:
  struct EasyCleanup {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
  };
  // One handle for all calls, so connections are reused the way a browser reuses them.
  std::unique_ptr<CURL, EasyCleanup> handle_;
  std::chrono::seconds timeout_;
};

}  // namespace tolvex::checker
