#pragma once

#include <chrono>
#include <functional>

#include "core/answer.hpp"
#include "crypto.hpp"
#include "store.hpp"

namespace tolvex::accounts {

// Joins the request rules in core/ to the store and the password hasher: one call per
// request, safe to make from many threads at once.
class AccountService {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  AccountService(Store& store, const PasswordHasher& hasher, std::chrono::milliseconds token_lifetime,
                 Clock clock = std::chrono::system_clock::now);

  // Never throws: a fault below becomes a 500 envelope and one line on standard error.
  core::Answer handle(const core::Request& request) const;

 private:
  core::Answer dispatch(const core::Request& request) const;
  core::Answer login(std::string_view body) const;
  core::Answer register_account(std::string_view body) const;
  core::Answer list_users() const;
  core::Answer update_user(std::string_view body) const;
  core::Answer delete_user(std::string_view body) const;
  std::optional<core::Refusal> authenticate(std::optional<std::string_view> authorization) const;

  Store& store_;
  const PasswordHasher& hasher_;
  std::chrono::milliseconds token_lifetime_;
  Clock clock_;
};

}  // namespace tolvex::accounts
