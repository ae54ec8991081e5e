#pragma once

#include <string_view>
#include <variant>

namespace tolvex::accounts::core {

inline constexpr std::string_view api_prefix = "/api";

enum class Endpoint { login, registration, users };

enum class Action { preflight, login, register_account, list_users, update_user, delete_user };

struct Routed {
  Endpoint endpoint;
  Action action;
};

struct UnknownPath {};

struct MethodNotAllowed {
  Endpoint endpoint;
};

using RouteResult = std::variant<Routed, UnknownPath, MethodNotAllowed>;

// Paths are matched exactly: the client never adds a query or a trailing slash, and a
// near miss is better reported as 404 than silently served.
RouteResult resolve_route(std::string_view method, std::string_view path);

// The methods a path answers to, OPTIONS included, as an `Allow` header value lists them.
std::string_view allowed_methods(Endpoint endpoint);

}  // namespace tolvex::accounts::core
