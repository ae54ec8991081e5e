#pragma once

#include <string>
#include <string_view>

// The texts a refused or failed host command rejects its promise with. Pages may compare
// them, so they never change wording.
namespace tolvex::core::refusal {

// Where a refusal points the page author for the list of enabled commands.
inline constexpr std::string_view allowlist_reference = "https://tolvex.org/docs/host-commands#allowlist";
inline constexpr std::string_view remote_access_reference = "https://tolvex.org/docs/host-commands#remote-access";

inline constexpr std::string_view not_implemented = "not implemented";
inline constexpr std::string_view webview_not_found = "webview not found: invalid label or it was closed";
inline constexpr std::string_view invalid_event_name =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
inline constexpr std::string_view invalid_window_label =
    "Window label must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
inline constexpr std::string_view http_client_missing = "http client dropped or not initialized";

std::string not_in_allowlist(std::string_view allowlist_name);
std::string module_not_enabled(std::string_view module);
std::string plugin_not_found(std::string_view plugin);
std::string no_remote_scope(std::string_view page_url);
std::string unknown_command(std::string_view module, std::string_view command);
std::string invalid_arguments(std::string_view command, std::string_view problem);
std::string open_scope_mismatch(std::string_view pattern);
std::string unknown_program(std::string_view name);
std::string url_out_of_scope(std::string_view url);
std::string path_out_of_scope(std::string_view path);

}  // namespace tolvex::core::refusal
