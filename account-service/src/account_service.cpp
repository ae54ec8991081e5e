/*
 * Turns each core::Request into a core::Answer. handle wraps dispatch in a catch-all, so any
 * exception becomes a 500 envelope. dispatch resolves the route and answers preflight, login and
 * registration straight away, but asks for a live session before the users.php list, update and
 * delete actions. Each action parses its body with the core parsers, returns the first Refusal as
 * an envelope, and only then calls the Store and the PasswordHasher. Time comes from the injected
 * clock: Unix milliseconds for session expiry, Unix seconds for account creation. Sessions are
 * created and looked up by token_digest of the token, not by its text.
 */
#include "account_service.hpp"

#include <cstdio>
#include <exception>

#include "core/cors.hpp"
#include "core/envelope.hpp"
#include "core/messages.hpp"
#include "core/requests.hpp"
#include "core/routes.hpp"
#include "core/session.hpp"

namespace tolvex::accounts {
namespace {

namespace messages = core::messages;

// Session expiry uses milliseconds since the epoch: a login at 1 000 s with a 3 600 000 ms
// lifetime stores an expiry of 4 600 000.
std::int64_t unix_ms(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

std::int64_t unix_seconds(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

// Called only for a write that did not succeed: not_found gives 404, and every other non-done
// result is reported as a 409 email conflict.
core::Answer write_refusal(WriteResult result) {
  if (result == WriteResult::not_found) return core::refusal_answer(404, messages::user_not_found);
  return core::refusal_answer(409, messages::email_taken);
}

}  // namespace

// Store and hasher are kept by reference, so both must outlive the service.
AccountService::AccountService(Store& store, const PasswordHasher& hasher, std::chrono::milliseconds token_lifetime,
                               Clock clock)
    : store_(store), hasher_(hasher), token_lifetime_(token_lifetime), clock_(std::move(clock)) {}

core::Answer AccountService::handle(const core::Request& request) const {
  try {
    return dispatch(request);
  } catch (const std::exception& error) {
    // The message comes from SQLite or libsodium, never from request data.
    std::fprintf(stderr, "error: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "error: unknown failure\n");
  }
  // Reached only after one of the catch blocks ran; the caller gets the fixed internal-error text,
  // never the exception message.
  return core::refusal_answer(500, messages::internal_error);
}

core::Answer AccountService::dispatch(const core::Request& request) const {
  // A path the router does not know gives 404; a known path with a method it does not accept gives
  // 405.
  const auto route = core::resolve_route(request.method, request.path);
  if (std::holds_alternative<core::UnknownPath>(route)) return core::refusal_answer(404, messages::not_found);
  if (const auto* refused = std::get_if<core::MethodNotAllowed>(&route)) {
    auto answer = core::refusal_answer(405, messages::method_not_allowed);
    // The Allow header lists the methods that this endpoint does accept.
    answer.headers.emplace_back("Allow", core::allowed_methods(refused->endpoint));
    return answer;
  }
  const auto [endpoint, action] = std::get<core::Routed>(route);
  switch (action) {
    case core::Action::preflight:
      return core::preflight_answer(endpoint);
    case core::Action::login:
      return login(request.body);
    case core::Action::register_account:
      return register_account(request.body);
    // Every other action falls through to the session check below.
    default:
      break;
  }
  // Every users.php operation needs a live session; check it before reading the body so
  // a signed-out caller learns nothing about what the body should have been.
  if (auto refusal = authenticate(request.authorization)) return core::refusal_answer(*refusal);
  switch (action) {
    case core::Action::list_users:
      return list_users();
    case core::Action::update_user:
      return update_user(request.body);
    // Any action that reaches here and is not list or update is handled as a deletion.
    default:
      return delete_user(request.body);
  }
}

// Returns nullopt when the session is good; otherwise returns the refusal to send.
std::optional<core::Refusal> AccountService::authenticate(std::optional<std::string_view> authorization) const {
  const auto credential = core::read_credential(authorization);
  const auto* token = std::get_if<core::BearerToken>(&credential);
  // A missing or non-bearer credential is refused before the store is touched; credential_refusal
  // picks the message.
  if (!token) return core::credential_refusal(credential);
  // The lookup is by digest, so its timing tells nothing about how close a guess was.
  const auto digest = token_digest(token->text);
  // The found session, or its absence, is judged against the current time in milliseconds.
  return core::session_refusal(store_.find_session(digest), unix_ms(clock_()));
}

core::Answer AccountService::login(std::string_view body) const {
  const auto parsed = core::parse_login(body);
  if (const auto* refusal = std::get_if<core::Refusal>(&parsed)) return core::refusal_answer(*refusal);
  const auto& input = std::get<core::LoginInput>(parsed);

  const auto stored = store_.find_credentials(input.email);
  if (!stored) {
    // The hasher is called even when no account matches, and this path ends with the same 401 and
    // message as a wrong password.
    hasher_.verify_against_nothing(input.password);
    return core::refusal_answer(401, messages::bad_credentials);
  }
  if (!hasher_.verify(stored->password_hash, input.password)) {
    return core::refusal_answer(401, messages::bad_credentials);
  }
  // Runs only after a successful verify, because the plain password is needed to build the new
  // hash.
  if (hasher_.needs_rehash(stored->password_hash)) {
    store_.replace_password_hash(stored->user.id, hasher_.hash(input.password));
  }

  const auto now = clock_();
  // Expired sessions are pruned on each login before a new one is added, so no separate cleanup
  // step is needed.
  store_.delete_expired_sessions(unix_ms(now));
  const auto token = new_session_token();
  // The client gets the raw token, while the store keeps only its digest; expiry is now plus the
  // configured lifetime.
  store_.create_session(token_digest(token), stored->user.id, unix_ms(now + token_lifetime_));
  return core::login_answer(token, stored->user);
}

core::Answer AccountService::register_account(std::string_view body) const {
  const auto parsed = core::parse_registration(body);
  if (const auto* refusal = std::get_if<core::Refusal>(&parsed)) return core::refusal_answer(*refusal);
  const auto& input = std::get<core::RegistrationInput>(parsed);
  // The UNIQUE constraint is the only duplicate check: a look-up first would leave a
  // window in which two simultaneous registrations of one address both pass.
  const auto created =
      store_.create_user(input.name, input.email, hasher_.hash(input.password), unix_seconds(clock_()));
  // An empty result from create_user is read as the email already being taken.
  if (!created) return core::refusal_answer(409, messages::email_taken);
  return core::success_answer(201, messages::registered);
}

// Takes no body; dispatch has already checked the session.
core::Answer AccountService::list_users() const {
  const auto users = store_.list_users();
  return core::users_answer(users);
}

core::Answer AccountService::update_user(std::string_view body) const {
  const auto parsed = core::parse_user_update(body);
  if (const auto* refusal = std::get_if<core::Refusal>(&parsed)) return core::refusal_answer(*refusal);
  const auto& input = std::get<core::UserUpdateInput>(parsed);
  const auto result = store_.update_user(input.id, input.name, input.email);
  // write_refusal turns not_found into 404 and the other failures into 409.
  if (result != WriteResult::done) return write_refusal(result);
  return core::success_answer(200, messages::user_updated);
}

core::Answer AccountService::delete_user(std::string_view body) const {
  const auto parsed = core::parse_user_deletion(body);
  if (const auto* refusal = std::get_if<core::Refusal>(&parsed)) return core::refusal_answer(*refusal);
  const auto result = store_.delete_user(std::get<core::UserDeletionInput>(parsed).id);
  if (result != WriteResult::done) return write_refusal(result);
  return core::success_answer(200, messages::user_deleted);
}

}  // namespace tolvex::accounts
