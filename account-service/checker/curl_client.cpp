/*
 * Wraps libcurl's easy interface as the HttpClient the checker sends through. CurlRuntime runs
 * global cleanup only when global init succeeded. CurlClient keeps one easy handle and resets it
 * at the start of each send. It then sets the request options and gives two callbacks pointers
 * into the HttpExchange being filled, so body bytes and parsed header lines go straight into it.
 * After the transfer it records either a transport error, with headers and body emptied, or the
 * response code as the status. Calls on one client must not overlap, since they share the handle.
 */
#include "curl_client.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

namespace tolvex::checker {
namespace {

// Frees the header list built in send when it leaves scope, including when add_header throws
// partway through.
struct SlistFree {
  void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using HeaderSlist = std::unique_ptr<curl_slist, SlistFree>;

// Returning the full size * count tells libcurl the chunk was taken; any other value would make it
// abort the transfer.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// libcurl calls this once per header line, including each status line and the blank line that ends
// a block.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* target) {
  auto& headers = *static_cast<HeaderList*>(target);
  std::string_view line(data, size * count);
  // A new status line (after a 100 Continue) starts a new header block.
  if (line.starts_with("HTTP/")) {
    // With "HTTP/1.1 100 Continue", its headers, then "HTTP/1.1 200 OK", only the headers of the
    // final block remain.
    headers.clear();
    return size * count;
  }
  const auto colon = line.find(':');
  // The closing CRLF line and any line without a colon are dropped.
  if (colon == std::string_view::npos) return size * count;
  std::string name(line.substr(0, colon));
  // Names are lower-cased so that header_values can compare them exactly.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  // For example, "Access-Control-Allow-Origin:  *\r\n" is stored as
  // ("access-control-allow-origin", "*").
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
    value.remove_suffix(1);
  headers.emplace_back(std::move(name), std::string(value));
  return size * count;
}

}  // namespace

// ok_ remembers whether init succeeded, so the destructor only undoes what was actually set up.
CurlRuntime::CurlRuntime() : ok_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
CurlRuntime::~CurlRuntime() {
  if (ok_) curl_global_cleanup();
}

CurlClient::CurlClient(std::chrono::seconds timeout) : handle_(curl_easy_init()), timeout_(timeout) {
  if (!handle_) throw std::runtime_error("curl_easy_init failed");
}

HttpExchange CurlClient::send(const HttpCall& call) {
  CURL* curl = handle_.get();
  curl_easy_reset(curl);
  HttpExchange exchange;
  // libcurl writes a detailed message here during perform, so the buffer must stay alive until
  // perform returns.
  char error[CURL_ERROR_SIZE] = {};

  HeaderSlist headers;
  const auto add_header = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) throw std::runtime_error("out of memory");
    // When the list is not empty, curl_slist_append returns the same head, so calling reset
    // without release first would free the list that grown still points to.
    static_cast<void>(headers.release());
    headers.reset(grown);
  };
  for (const auto& [name, value] : call.headers) add_header(name + ": " + value);
  // Browsers never wait for a 100 Continue; neither should the probe.
  add_header("Expect:");

  curl_easy_setopt(curl, CURLOPT_URL, call.url.c_str());
  // Setting the verb explicitly lets OPTIONS, PUT and DELETE keep their method even when a body is
  // attached, since POSTFIELDS alone implies POST.
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, call.method.c_str());
  if (call.body) {
    // The explicit size stops libcurl from measuring the body with strlen. It reads call.body in
    // place, so the body must outlive perform.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, call.body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body->size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "tolvex-check-service/1.0");
  // A 3xx reply is kept as the answer so the verdicts can report it.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout_.count()));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange.body);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange.headers);

  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) {
    // The detailed buffer message is preferred over the generic text for the code.
    exchange.transport_error = error[0] != '\0' ? error : curl_easy_strerror(code);
    // Partial data is dropped, so a failed exchange carries only transport_error and no status.
    exchange.headers.clear();
    exchange.body.clear();
    return exchange;
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  exchange.status = status;
  return exchange;
}

}  // namespace tolvex::checker
