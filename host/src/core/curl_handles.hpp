#pragma once

#include <curl/curl.h>

#include <memory>

namespace tolvex::core {

struct CurlUrlCleanup {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlEasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct CurlSlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlFree {
  void operator()(char* text) const { curl_free(text); }
};

using CurlUrlPtr = std::unique_ptr<CURLU, CurlUrlCleanup>;
using CurlEasyPtr = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlSlistPtr = std::unique_ptr<curl_slist, CurlSlistFree>;
using CurlTextPtr = std::unique_ptr<char, CurlFree>;

}  // namespace tolvex::core
