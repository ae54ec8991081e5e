/*
 * Turns a page's httpRequest options into a checked HttpRequest and runs it with libcurl on a
 * worker thread, following redirects itself instead of through curl. build_http_request validates
 * the method, the URL against the HttpScope, query pairs, headers, body (through read_body) and
 * timeout, and returns either the request or a refusal text. HttpService keeps a mutex-guarded
 * table of client options under random ids; request() copies the client's options, builds the
 * request and posts perform() to the pool. perform() runs one fresh curl transfer per hop, with
 * callbacks filling a Transfer and polling the shared stopping_ flag, and checks every redirect
 * target against the scope again. The last response becomes a JSON object of url, status, headers,
 * rawHeaders and data.
 */
#include "core/http_service.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/bridge_protocol.hpp"
#include "core/curl_handles.hpp"
#include "core/invoke_key.hpp"
#include "core/refusals.hpp"
#include "core/text_codec.hpp"

namespace tolvex::core {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Used when the client set no maxRedirections; perform counts followed hops against it.
constexpr std::uint32_t default_redirect_limit = 10;
constexpr std::string_view command_name = "httpRequest";

// Refusal worded for httpRequest; create_client builds its own refusals under the createClient
// name.
std::string invalid(std::string_view problem) {
  return refusal::invalid_arguments(command_name, problem);
}

// ASCII-only lowercasing: bytes outside A-Z, UTF-8 bytes included, pass unchanged, so header names
// compare without any locale.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
  return lower;
}

// RFC 9110 token characters: what a method and a header name may be made of.
bool is_token(std::string_view text) {
  // Punctuation allowed besides letters and digits. An empty string is no token, so an empty
  // method or header name is refused.
  constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::ranges::all_of(text, [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           extra.find(c) != std::string_view::npos;
  });
}

// A value that would end the header line early could smuggle further headers or a request.
bool is_header_value(std::string_view text) {
  // The explicit length 3 puts the NUL into the searched set; a plain literal would stop before
  // it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Reads an array of numbers into raw bytes, e.g. [72, 105] gives "Hi"; an element as_uint32
// rejects or one above 255 makes the whole array nullopt, while an empty array gives an empty
// string.
std::optional<std::string> read_bytes(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::string bytes;
  for (const auto& element : value) {
    const auto byte = as_uint32(element);
    if (!byte || *byte > 255) return std::nullopt;
    bytes += static_cast<char>(*byte);
  }
  return bytes;
}

// application/x-www-form-urlencoded: space as "+", everything but unreserved characters escaped.
void append_form_encoded(std::string& out, std::string_view text) {
  // Upper-case hex: byte 0xE9 becomes "%E9" from its high and low nibbles.
  constexpr char digits[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Unsigned so a byte above 127 shifts and masks as 0..255 instead of a negative char.
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 0xf];
    }
  }
}

// content_type only ever views a string literal, so the view outlives the Body.
struct Body {
  std::string bytes;
  std::string_view content_type;
};

// Turns the page's {type, payload} into bytes plus a default Content-Type, or a refusal text. Json
// is serialised compactly with invalid UTF-8 replaced instead of throwing; Text needs a string;
// Bytes needs a byte array; Form needs an object whose parts are strings or files and is encoded
// in member order.
std::variant<Body, std::string> read_body(const Json& body) {
  const auto type = body.find("type");
  const auto payload = body.find("payload");
  if (!body.is_object() || type == body.end() || !type->is_string() || payload == body.end()) {
    return invalid("`body` needs a `type` and a `payload`");
  }
  const auto& kind = type->get_ref<const std::string&>();
  if (kind == "Json") return Body{payload->dump(-1, ' ', false, Json::error_handler_t::replace), "application/json"};
  if (kind == "Text") {
    if (!payload->is_string()) return invalid("a Text body needs a string");
    return Body{payload->get<std::string>(), "text/plain; charset=utf-8"};
  }
  if (kind == "Bytes") {
    auto bytes = read_bytes(*payload);
    if (!bytes) return invalid("a Bytes body needs an array of byte values");
    return Body{std::move(*bytes), "application/octet-stream"};
  }
  if (kind != "Form") return invalid("unknown body type `" + kind + "`");
  if (!payload->is_object()) return invalid("a Form body needs an object of parts");

  std::string encoded;
  for (const auto& [name, part] : payload->items()) {
    std::string value;
    if (part.is_string()) {
      value = part.get<std::string>();
    } else if (const auto file = part.is_object() ? part.find("file") : part.end(); file != part.end()) {
      // A file named by a path is always refused as out of scope; only inline byte arrays are
      // taken.
      if (file->is_string()) return refusal::path_out_of_scope(file->get<std::string>());
      auto bytes = read_bytes(*file);
      if (!bytes) return invalid("a form file needs an array of byte values or a path");
      // A URL-encoded form has no room for a file name or type: the part is its bytes.
      value = std::move(*bytes);
    } else {
      return invalid("form part `" + name + "` must be a string or a file");
    }
    // Parts are joined by '&', e.g. {"a b": "x&y", "n": "1"} encodes as "a+b=x%26y&n=1".
    if (!encoded.empty()) encoded += '&';
    append_form_encoded(encoded, name);
    encoded += '=';
    append_form_encoded(encoded, value);
  }
  return Body{std::move(encoded), "application/x-www-form-urlencoded"};
}

// Per-hop state shared with the three curl callbacks through their user pointer; it lives on
// perform's stack for one transfer.
struct Transfer {
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Points at the service's stopping_ flag, read by check_stop.
  const std::atomic<bool>* stopping;
};

// Returning the full count tells curl the chunk was taken; any other count would end the transfer
// with an error.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<Transfer*>(user)->body.append(data, size * count);
  return size * count;
}

// curl passes one header line per call, line ending included, so the ending is trimmed before
// parsing.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Each response (an interim one, say) starts over with its status line.
  if (line.starts_with("HTTP/")) {
    // Clearing at each status line keeps only the headers of the last response the transfer saw.
    transfer->headers.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // Names lowercased, values trimmed of spaces and tabs; order and repeated names are kept.
    transfer->headers.emplace_back(ascii_lower(line.substr(0, colon)), std::string(value));
  }
  return size * count;
}

// A non-zero return makes curl abort the transfer, so curl_easy_perform fails; the progress counts
// are ignored.
int check_stop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

// The URL curl last used, or an empty string when curl reports none.
std::string effective_url(CURL* easy) {
  char* url = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
  return url != nullptr ? url : "";
}

std::string origin_of(const ParsedUrl& url) {
  const auto end = url.normalised.find('/', url.normalised.find("://") + 3);
  return url.normalised.substr(0, end);
}

// Converts the body per responseType: JSON that fails to parse becomes a rejection text, Text is
// decoded through utf8_lossy, Bytes becomes an array of numbers 0..255.
std::variant<Json, std::string> response_data(const std::string& body, ResponseType type) {
  switch (type) {
    case ResponseType::JsonValue:
      try {
        // An empty body is not JSON either, so a JsonValue request to an empty response rejects.
        return Json::parse(body);
      } catch (const Json::parse_error& failure) {
        return std::string("the response body is not JSON: ") + failure.what();
      }
    case ResponseType::Text:
      return Json(utf8_lossy(body));
    case ResponseType::Bytes: {
      Json bytes = Json::array();
      for (const char c : body) bytes.push_back(static_cast<unsigned char>(c));
      return bytes;
    }
  }
  // Reached only for a value outside the three enumerators.
  return std::string("unknown response type");
}

}  // namespace

// Whole seconds, or {secs, nanos} with both members present. Each part is capped at a year, nanos
// rounded up to milliseconds, the sum kept at least 1 ms: {secs: 2, nanos: 1} gives 2000 + (1 +
// 999999) / 1000000 = 2001 ms, and 0 gives 1 ms.
std::optional<milliseconds> read_duration(const Json& value) {
  const auto whole = [](const Json& number) -> std::optional<std::uint64_t> {
    if (number.is_number_unsigned()) return number.get<std::uint64_t>();
    // Negative integers and any non-integer number are rejected.
    if (number.is_number_integer() && number.get<std::int64_t>() >= 0) return number.get<std::uint64_t>();
    return std::nullopt;
  };
  std::optional<std::uint64_t> secs;
  // Starts at zero so the plain-seconds form adds no nanosecond part.
  std::optional<std::uint64_t> nanos = 0;
  if (value.is_object()) {
    const auto s = value.find("secs");
    const auto n = value.find("nanos");
    if (s == value.end() || n == value.end()) return std::nullopt;
    secs = whole(*s);
    nanos = whole(*n);
  } else {
    secs = whole(value);
  }
  if (!secs || !nanos) return std::nullopt;
  constexpr std::uint64_t limit = 365ULL * 24 * 3600;  // a year: longer counts as no limit worth keeping
  // Rounded up: a limit must never become zero, which curl reads as "none".
  const std::uint64_t ms =
      std::min(*secs, limit) * 1000 + (std::min(*nanos, limit * 1'000'000'000) + 999'999) / 1'000'000;
  return milliseconds(std::max<std::uint64_t>(ms, 1));
}

// Checks fields in a fixed order and returns the first failure; method and url are required, and a
// null optional field counts as absent.
std::variant<HttpRequest, std::string> build_http_request(const Json& options, const HttpScope& scope) {
  if (!options.is_object()) return invalid("missing field `options`");
  const auto method = options.find("method");
  const auto url = options.find("url");
  if (method == options.end() || !method->is_string() || !is_token(method->get_ref<const std::string&>())) {
    return invalid("`method` must be an HTTP method");
  }
  if (url == options.end() || !url->is_string()) return invalid("missing field `url`");

  const auto& url_text = url->get_ref<const std::string&>();
  auto parsed = parse_http_url(url_text);
  // An unparseable URL and one outside the scope get the same refusal.
  if (!parsed || !scope.allows(*parsed)) return refusal::url_out_of_scope(url_text);

  HttpRequest request{.method = method->get<std::string>(),
                      .url = std::move(*parsed),
                      .headers = {},
                      .body = {},
                      .timeout = {},
                      .response_type = ResponseType::JsonValue};
  // Uppercased after the token check, so "post" matches the "POST" comparisons in perform.
  std::ranges::transform(request.method, request.method.begin(),
                         [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; });

  if (const auto query = options.find("query"); query != options.end() && !query->is_null()) {
    if (!query->is_object()) return invalid("`query` must be an object of strings");
    for (const auto& [name, value] : query->items()) {
      if (!value.is_string()) return invalid("`query` must be an object of strings");
      // Each pair goes through curl, which appends it after any query the URL already has and
      // URL-encodes it.
      const std::string pair = name + "=" + value.get<std::string>();
      // curl reads a C string, so a NUL would cut the pair short.
      if (pair.find('\0') != std::string::npos || curl_url_set(request.url.handle.get(), CURLUPART_QUERY, pair.c_str(),
                                                               CURLU_APPENDQUERY | CURLU_URLENCODE) != CURLUE_OK) {
        return invalid("`query` pair `" + name + "` cannot be added to the URL");
      }
    }
  }
  if (const auto headers = options.find("headers"); headers != options.end() && !headers->is_null()) {
    if (!headers->is_object()) return invalid("`headers` must be an object of strings");
    for (const auto& [name, value] : headers->items()) {
      if (!is_token(name)) return invalid("invalid header name `" + name + "`");
      if (!value.is_string() || !is_header_value(value.get_ref<const std::string&>())) {
        return invalid("invalid value for header `" + name + "`");
      }
      request.headers.emplace_back(name, value.get<std::string>());
    }
  }
  if (const auto body = options.find("body"); body != options.end() && !body->is_null()) {
    auto read = read_body(*body);
    if (auto* failure = std::get_if<std::string>(&read)) return std::move(*failure);
    auto& content = std::get<Body>(read);
    // A Content-Type the page set, in any case, wins over the body's default.
    const bool typed = std::ranges::any_of(
        request.headers, [](const auto& header) { return ascii_lower(header.first) == "content-type"; });
    if (!typed) request.headers.emplace_back("Content-Type", std::string(content.content_type));
    request.body = std::move(content.bytes);
  }
  if (const auto timeout = options.find("timeout"); timeout != options.end() && !timeout->is_null()) {
    request.timeout = read_duration(*timeout);
    if (!request.timeout) return invalid("`timeout` must be whole seconds or an object with `secs` and `nanos`");
  }
  if (const auto type = options.find("responseType"); type != options.end() && !type->is_null()) {
    const auto number = as_uint32(*type);
    // 1 to 3 map directly onto ResponseType's enumerator values.
    if (!number || *number < 1 || *number > 3) return invalid("`responseType` must be 1 (JSON), 2 (text) or 3 (bytes)");
    request.response_type = static_cast<ResponseType>(*number);
  }
  return request;
}

HttpService::HttpService(HttpScope scope, std::size_t workers) : scope_(std::move(scope)), pool_(workers) {
  // Runs before any worker thread can start a transfer.
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

HttpService::~HttpService() {
  // Running transfers notice this at their next progress call and end.
  stopping_ = true;
}

// Null options give default client options; bad field values reject under the createClient name.
// The id is drawn under the lock and redrawn until it is non-zero and unused, so two callers never
// get the same one.
Reply HttpService::create_client(const Json& options) {
  HttpClientOptions client;
  if (options.is_object()) {
    if (const auto max = options.find("maxRedirections"); max != options.end() && !max->is_null()) {
      // A value as_uint32 rejects leaves this empty, which is refused just below.
      client.max_redirections = as_uint32(*max);
      if (!client.max_redirections) {
        return Reply::reject(refusal::invalid_arguments("createClient", "`maxRedirections` must be a count"));
      }
    }
    if (const auto timeout = options.find("connectTimeout"); timeout != options.end() && !timeout->is_null()) {
      client.connect_timeout = read_duration(*timeout);
      if (!client.connect_timeout) {
        return Reply::reject(refusal::invalid_arguments(
            "createClient", "`connectTimeout` must be whole seconds or an object with `secs` and `nanos`"));
      }
    }
  } else if (!options.is_null()) {
    return Reply::reject(refusal::invalid_arguments("createClient", "`options` must be an object"));
  }
  const std::scoped_lock lock(clients_mutex_);
  std::uint32_t id = 0;
  do {
    id = draw_random_id();
  } while (id == 0 || clients_.contains(id));
  clients_.emplace(id, client);
  return Reply::resolve(id);
}

// An unknown or malformed id still resolves; requests already queued hold their own copy of the
// options.
Reply HttpService::drop_client(const Json& client) {
  if (const auto id = as_uint32(client)) {
    const std::scoped_lock lock(clients_mutex_);
    clients_.erase(*id);
  }
  return Reply::resolve(nullptr);
}

// Options are copied under the lock, so dropping the client later does not touch a queued request.
void HttpService::request(const Json& client, const Json& options, std::function<void(Reply)> done) {
  std::optional<HttpClientOptions> settings;
  if (const auto id = as_uint32(client)) {
    const std::scoped_lock lock(clients_mutex_);
    if (const auto found = clients_.find(*id); found != clients_.end()) settings = found->second;
  }
  // Refusals before posting call done synchronously, on the caller's thread.
  if (!settings) return done(Reply::reject(refusal::http_client_missing));
  auto built = build_http_request(options, scope_);
  if (auto* failure = std::get_if<std::string>(&built)) return done(Reply::reject(*failure));

  // std::function needs a copyable callable; the request owns a URL handle, so it is shared.
  auto request = std::make_shared<HttpRequest>(std::move(std::get<HttpRequest>(built)));
  // Capturing this relies on pool_ being destroyed, and its threads joined, before the other
  // members.
  pool_.post([this, request, client_options = *settings, done = std::move(done)] {
    done(perform(std::move(*request), client_options));
  });
}

// One loop pass per hop. The deadline is fixed once for the whole request, redirects included, and
// each hop gets whatever time is left.
Reply HttpService::perform(HttpRequest request, const HttpClientOptions& client) const {
  const bool limited = request.timeout.has_value();
  const steady_clock::time_point deadline = steady_clock::now() + request.timeout.value_or(milliseconds(0));
  // A limit of zero turns following off: a 3xx comes back as the response.
  const std::uint32_t limit = client.max_redirections.value_or(default_redirect_limit);
  std::uint32_t redirects = 0;
  std::optional<ParsedUrl> redirected;

  for (;;) {
    // Swapped in only here: the previous transfer, which read the old URL, is gone by now.
    if (redirected) {
      request.url = std::move(*redirected);
      redirected.reset();
    }
    // A fresh handle per hop keeps no options from the previous hop.
    const CurlEasyPtr easy(curl_easy_init());
    if (!easy) return Reply::reject("cannot start an HTTP transfer");
    Transfer transfer{.body = {}, .headers = {}, .stopping = &stopping_};
    std::array<char, CURL_ERROR_SIZE> error{};
    CURL* handle = easy.get();
    // curl reads the parsed URL handle directly, so query pairs appended earlier are sent.
    curl_easy_setopt(handle, CURLOPT_CURLU, request.url.handle.get());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // No signals, since transfers run on worker threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The buffer starts zeroed, so it stays empty when curl writes no message.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error.data());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, collect_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, check_stop);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // Progress callbacks run only with this off; without it check_stop would never see a stop.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    if (client.connect_timeout)
      curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(client.connect_timeout->count()));
    if (limited) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
      // Never below 1 ms, since zero means no timeout: a deadline already past still gives 1 ms.
      curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(std::max<milliseconds::rep>(left.count(), 1)));
    }

    // HEAD fetches no body; a GET without a body keeps curl's default; every other method is named
    // explicitly.
    if (request.method == "HEAD") {
      curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET" || request.body) {
      curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    // Methods that carry a body say so even when it is empty; servers otherwise wait for one.
    const bool expects_body = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
    const std::string empty;
    // The empty string lives until the transfer ends, so the pointer passed to curl stays valid.
    const std::string& payload = request.body ? *request.body : empty;
    if ((request.body || expects_body) && request.method != "HEAD") {
      curl_easy_setopt(handle, CURLOPT_POSTFIELDS, payload.data());
      // An explicit size sends bytes that contain NUL in full.
      curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
    }
    // An empty "Expect:" stops curl adding its Expect header, so a body is sent without waiting
    // for an interim reply.
    curl_slist* raw_headers = curl_slist_append(nullptr, "Expect:");
    const CurlSlistPtr headers(raw_headers);
    // Without this curl would label an empty body as a form.
    if (!request.body) curl_slist_append(headers.get(), "Content-Type:");
    for (const auto& [name, value] : request.headers) {
      // "Name;" is how curl is told to send a header with an empty value.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      curl_slist_append(headers.get(), line.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode result = curl_easy_perform(handle);
    // curl's detailed message is preferred over the generic text; a stop from check_stop also ends
    // here.
    if (result != CURLE_OK) return Reply::reject(error[0] != '\0' ? error.data() : curl_easy_strerror(result));

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
    // Followed only for a 3xx whose target curl resolved and only when following is on; otherwise
    // the 3xx is answered as it is.
    if (status >= 300 && status < 400 && location != nullptr && limit > 0) {
      // With the default limit of 10, the eleventh redirect is refused.
      if (redirects == limit) return Reply::reject("too many redirects (more than " + std::to_string(limit) + ")");
      ++redirects;
      const std::string target(location);
      auto next = parse_http_url(target);
      // Every hop is parsed and checked against the scope again.
      if (!next || !scope_.allows(*next)) return Reply::reject(refusal::url_out_of_scope(target));
      // Credentials stay with the origin they were meant for.
      if (origin_of(*next) != origin_of(request.url)) {
        std::erase_if(request.headers, [](const auto& header) {
          const std::string name = ascii_lower(header.first);
          return name == "authorization" || name == "cookie" || name == "proxy-authorization";
        });
      }
      // 303 always, and 301 or 302 after a POST, turn into a bodiless GET; HEAD stays HEAD, and
      // 307 or 308 keep method and body.
      if (status == 303 || ((status == 301 || status == 302) && request.method == "POST")) {
        if (request.method != "HEAD") request.method = "GET";
        request.body.reset();
        // With the body gone its type goes too; the next hop then sends an empty Content-Type
        // line.
        std::erase_if(request.headers, [](const auto& header) { return ascii_lower(header.first) == "content-type"; });
      }
      // Moved into request.url at the top of the next pass.
      redirected = std::move(next);
      continue;
    }

    // Only the final response's body is converted.
    auto data = response_data(transfer.body, request.response_type);
    if (auto* failure = std::get_if<std::string>(&data)) return Reply::reject(*failure);
    Json single = Json::object();
    Json all = Json::object();
    for (const auto& [name, value] : transfer.headers) {
      // headers keeps the first value of each name, rawHeaders all of them in order: two
      // set-cookie lines give the first in headers and both in rawHeaders.
      if (!single.contains(name)) single[name] = value;
      all[name].push_back(value);
    }
    Json response = Json::object();
    // The last hop's URL, after any redirects.
    response["url"] = effective_url(handle);
    response["status"] = status;
    response["headers"] = std::move(single);
    response["rawHeaders"] = std::move(all);
    response["data"] = std::move(std::get<Json>(data));
    return Reply::resolve(std::move(response));
  }
}

}  // namespace tolvex::core
