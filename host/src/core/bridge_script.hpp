#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvex::core {

// The script injected at document start into the top frame of every page: the callback
// registrar, the invoke and posting functions, the page-load notice, the handler that sends
// "_blank" links to the system, and the record of window labels.
//
// Page-visible globals: window.__TOLVEX_IPC__ (transformCallback, invoke, postMessage) and
// window.__TOLVEX_WINDOWS__ (labels, current). The invoke key is only in a closure, and
// messages are never built as an object holding it, so no page hook can read it.
std::string bridge_script(std::string_view invoke_key, const std::vector<std::string>& window_labels,
                          std::string_view current_label);

}  // namespace tolvex::core
