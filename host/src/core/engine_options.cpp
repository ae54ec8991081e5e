#include "core/engine_options.hpp"

#include <algorithm>

namespace tolvex::core {

std::vector<std::string> preferred_languages(std::span<const std::string> locale_names) {
  std::vector<std::string> languages;
  for (const std::string& name : locale_names) {
    std::string tag = name.substr(0, name.find_first_of(".@"));
    if (tag.empty() || tag == "C" || tag == "POSIX") continue;
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (std::find(languages.begin(), languages.end(), tag) == languages.end()) languages.push_back(tag);
  }
  return languages;
}

}  // namespace tolvex::core
