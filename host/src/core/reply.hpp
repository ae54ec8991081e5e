#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace tolvex::core {

// The outcome of one host command, before it is routed to the page's success or error function.
struct Reply {
  bool ok;
  Json value;

  static Reply resolve(Json value) { return {true, std::move(value)}; }
  static Reply reject(std::string_view text) { return {false, Json(std::string(text))}; }
};
using ReplyFn = std::function<void(Reply)>;

}  // namespace tolvex::core
