/*
 * Maps an HTTP method and path onto one of three endpoints and the action to run there.
 * resolve_route matches the path first and the method second. A path it doesn't know is an
 * UnknownPath whatever the method. A known path with an unserved method yields MethodNotAllowed
 * naming the endpoint, which allowed_methods turns into an Allow value.
 */
#include "core/routes.hpp"

#include <optional>

namespace tolvex::accounts::core {
namespace {

std::optional<Endpoint> endpoint_for(std::string_view path) {
  if (!path.starts_with(api_prefix)) return std::nullopt;
  // Whatever follows the prefix must equal one file name exactly; "/apix/login.php" leaves
  // "x/login.php" and matches nothing.
  const auto rest = path.substr(api_prefix.size());
  if (rest == "/login.php") return Endpoint::login;
  if (rest == "/register.php") return Endpoint::registration;
  if (rest == "/users.php") return Endpoint::users;
  return std::nullopt;
}

std::optional<Action> action_for(Endpoint endpoint, std::string_view method) {
  // Checked before the endpoint, so every known path answers a preflight.
  if (method == "OPTIONS") return Action::preflight;
  switch (endpoint) {
    case Endpoint::login:
      if (method == "POST") return Action::login;
      break;
    case Endpoint::registration:
      if (method == "POST") return Action::register_account;
      break;
    case Endpoint::users:
      // HEAD rides along with GET as HTTP expects; the server drops the body itself.
      if (method == "GET" || method == "HEAD") return Action::list_users;
      if (method == "PUT") return Action::update_user;
      if (method == "DELETE") return Action::delete_user;
      break;
  }
  return std::nullopt;
}

}  // namespace

RouteResult resolve_route(std::string_view method, std::string_view path) {
  const auto endpoint = endpoint_for(path);
  if (!endpoint) return UnknownPath{};
  if (const auto action = action_for(*endpoint, method)) return Routed{*endpoint, *action};
  return MethodNotAllowed{*endpoint};
}

std::string_view allowed_methods(Endpoint endpoint) {
  switch (endpoint) {
    case Endpoint::login:
    case Endpoint::registration:
      return "POST, OPTIONS";
    case Endpoint::users:
      return "GET, PUT, DELETE, OPTIONS";
  }
  return "OPTIONS";
}

}  // namespace tolvex::accounts::core
