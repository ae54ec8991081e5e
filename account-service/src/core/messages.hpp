/*
 * The fixed texts that go into envelope "message" fields, grouped as success notices, input
 * refusals, session refusals and errors found by routing or the HTTP layer.
 */
#pragma once

#include <string_view>

// Every text a caller of the service may see, kept together so the tests and the
// handlers cannot drift apart.
namespace tolvex::accounts::core::messages {

// Success texts go into envelopes whose success is true.
inline constexpr std::string_view login_ok = "Login successful";
inline constexpr std::string_view registered = "Registration successful";
inline constexpr std::string_view user_updated = "User updated successfully";
inline constexpr std::string_view user_deleted = "User deleted successfully";

// Used both for text that is not JSON and for JSON that is not an object.
inline constexpr std::string_view body_not_object = "Request body must be a JSON object";
inline constexpr std::string_view login_fields_required = "Email and password are required";
inline constexpr std::string_view registration_fields_required = "Name, email and password are required";
inline constexpr std::string_view update_fields_required = "Name and email are required";
inline constexpr std::string_view id_required = "User id is required";
// Covers zero, values past UserId's range, strings that are not plain digits, and other JSON
// types.
inline constexpr std::string_view id_invalid = "User id must be a positive whole number";
inline constexpr std::string_view email_invalid = "Invalid email format";
// The limits named in these texts are plain text; the checks use their own constants, so a change
// must be made in both places.
inline constexpr std::string_view email_too_long = "Email is too long (at most 254 characters)";
inline constexpr std::string_view name_invalid = "Name must not contain control characters";
inline constexpr std::string_view name_too_long = "Name is too long (at most 100 characters)";
// The minimum is counted in UTF-16 units and the maximum in bytes, as check_password does.
inline constexpr std::string_view password_too_short = "Password must be at least 6 characters long";
inline constexpr std::string_view password_too_long = "Password is too long (at most 1024 bytes)";
// Also sent for a failed update or delete whose result is anything other than not_found.
inline constexpr std::string_view email_taken = "An account with this email already exists";
// One text for an unknown email and a wrong password alike.
inline constexpr std::string_view bad_credentials = "Invalid email or password";
inline constexpr std::string_view user_not_found = "User not found";

inline constexpr std::string_view token_missing = "Authentication required";
inline constexpr std::string_view token_invalid = "Invalid session token. Please sign in again.";
inline constexpr std::string_view token_expired = "Session expired. Please sign in again.";

// Shared by dispatch and status_answer, so a routing 404 reads the same whichever layer caught it.
inline constexpr std::string_view not_found = "Not found";
inline constexpr std::string_view method_not_allowed = "Method not allowed";
inline constexpr std::string_view body_too_large = "Request body too large";
inline constexpr std::string_view length_required = "Request body needs a Content-Length";
inline constexpr std::string_view bad_request = "Bad request";
inline constexpr std::string_view internal_error = "Internal server error";

}  // namespace tolvex::accounts::core::messages
