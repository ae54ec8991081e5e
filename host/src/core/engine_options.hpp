#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex::core {

// The web engine's preferred languages from the system's locale names, most preferred first:
// "de_AT.UTF-8@euro" becomes "de-AT"; "C" and "POSIX" carry no language and are left out.
std::vector<std::string> preferred_languages(std::span<const std::string> locale_names);

}  // namespace tolvex::core
