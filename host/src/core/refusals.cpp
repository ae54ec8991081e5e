/*
 * Builds the refusal texts that carry a caller-supplied name, command, URL or path. Each joins its
 * arguments into fixed wording without escaping, so a quote or backtick in an argument appears as
 * given.
 */
#include "core/refusals.hpp"

namespace tolvex::core::refusal {

std::string not_in_allowlist(std::string_view allowlist_name) {
  // Ends with allowlist_reference, so the page author is pointed at the list of enabled commands.
  return "'" + std::string(allowlist_name) + "' not in the allowlist (" + std::string(allowlist_reference) + ")";
}

std::string module_not_enabled(std::string_view module) {
  return "The `" + std::string(module) + "` module is not enabled. You must enable one of its APIs in the allowlist.";
}

std::string plugin_not_found(std::string_view plugin) {
  return "plugin " + std::string(plugin) + " not found";
}

std::string no_remote_scope(std::string_view page_url) {
  // Ends with remote_access_reference for the page author.
  return "Scope not defined for URL `" + std::string(page_url) + "`. No remote origin may call host commands; see " +
         std::string(remote_access_reference);
}

std::string unknown_command(std::string_view module, std::string_view command) {
  return "unknown command `" + std::string(command) + "` of the `" + std::string(module) + "` module";
}

// E.g. ("httpRequest", "missing field `url`") gives "invalid args for command `httpRequest`:
// missing field `url`".
std::string invalid_arguments(std::string_view command, std::string_view problem) {
  return "invalid args for command `" + std::string(command) + "`: " + std::string(problem);
}

std::string open_scope_mismatch(std::string_view pattern) {
  return "validation error: argument at position 0 does not match the open scope pattern `" + std::string(pattern) +
         "`";
}

std::string unknown_program(std::string_view name) {
  return "unknown program name: " + std::string(name);
}

std::string url_out_of_scope(std::string_view url) {
  return "url not allowed on the configured scope: " + std::string(url);
}

std::string path_out_of_scope(std::string_view path) {
  return "path not allowed on the configured scope: " + std::string(path);
}

}  // namespace tolvex::core::refusal
