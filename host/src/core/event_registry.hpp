#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace tolvex::core {

// Event names and window labels share one alphabet: ASCII letters and digits, "-", "/", ":", "_".
bool is_valid_event_name(std::string_view name);
bool is_valid_window_label(std::string_view label);

// A call the shell makes in the page of window `page_label`: the page function `_<handler>`
// with `event` (`event`, `windowLabel`, `payload`).
struct EventDelivery {
  std::string page_label;
  std::uint32_t handler;
  Json event;
};

// The host's own window events.
namespace window_event {
inline constexpr std::string_view created = "tolvex://window-created";
inline constexpr std::string_view focus = "tolvex://focus";
inline constexpr std::string_view blur = "tolvex://blur";
inline constexpr std::string_view resized = "tolvex://resize";
inline constexpr std::string_view moved = "tolvex://move";
inline constexpr std::string_view close_requested = "tolvex://close-requested";
inline constexpr std::string_view destroyed = "tolvex://destroyed";
inline constexpr std::string_view scale_changed = "tolvex://scale-change";
inline constexpr std::string_view theme_changed = "tolvex://theme-changed";
inline constexpr std::string_view file_drop_hover = "tolvex://file-drop-hover";
inline constexpr std::string_view file_drop = "tolvex://file-drop";
inline constexpr std::string_view file_drop_cancelled = "tolvex://file-drop-cancelled";
}  // namespace window_event

// Listeners of all pages. A listener is registered in one window (the one it names, else its
// own page's) and is called in the page that registered it.
class EventRegistry {
 public:
  std::uint32_t listen(std::string event, std::string window_label, std::string page_label, std::uint32_t handler);
  void unlisten(std::string_view event, std::uint32_t id);
  // The page of `page_label` was replaced: its functions are gone.
  void forget_page(std::string_view page_label);

  // Emitted to `window_label` reaches the listeners registered in that window; without a
  // label, every listener of the event.
  std::vector<EventDelivery> emit(std::string_view event, const std::optional<std::string>& window_label,
                                  const Json& payload) const;

  std::size_t size() const { return listeners_.size(); }

 private:
  struct Listener {
    std::uint32_t id;
    std::string event;
    std::string window_label;
    std::string page_label;
    std::uint32_t handler;
  };
  std::vector<Listener> listeners_;
  std::uint32_t next_id_ = 1;
};

}  // namespace tolvex::core
