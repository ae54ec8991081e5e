#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvex::checker {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpCall {
  std::string method;
  std::string url;
  HeaderList headers;
  std::optional<std::string> body;
};

// What came back. No status means no answer at all; `transport_error` then says why.
struct HttpExchange {
  std::optional<long> status;
  std::string transport_error;
  HeaderList headers;  // names in lower case, in arrival order, repeats kept
  std::string body;

  std::vector<std::string_view> header_values(std::string_view lower_case_name) const {
    std::vector<std::string_view> values;
    for (const auto& [name, value] : headers) {
      if (name == lower_case_name) values.emplace_back(value);
    }
    return values;
  }
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Never follows redirects: browsers refuse a redirected preflight, so a redirect is
  // itself something to report.
  virtual HttpExchange send(const HttpCall& call) = 0;
};

}  // namespace tolvex::checker
