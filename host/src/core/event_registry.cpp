#include "core/event_registry.hpp"

#include <algorithm>

namespace tolvex::core {
namespace {

bool in_alphabet(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  return in_alphabet(name);
}
bool is_valid_window_label(std::string_view label) {
  return in_alphabet(label);
}

std::uint32_t EventRegistry::listen(std::string event, std::string window_label, std::string page_label,
                                    std::uint32_t handler) {
  const std::uint32_t id = next_id_++;
  listeners_.push_back({id, std::move(event), std::move(window_label), std::move(page_label), handler});
  return id;
}

void EventRegistry::unlisten(std::string_view event, std::uint32_t id) {
  std::erase_if(listeners_, [&](const Listener& listener) { return listener.id == id && listener.event == event; });
}

void EventRegistry::forget_page(std::string_view page_label) {
  std::erase_if(listeners_, [&](const Listener& listener) { return listener.page_label == page_label; });
}

std::vector<EventDelivery> EventRegistry::emit(std::string_view event, const std::optional<std::string>& window_label,
                                               const Json& payload) const {
  std::vector<EventDelivery> deliveries;
  for (const auto& listener : listeners_) {
    if (listener.event != event) continue;
    if (window_label && listener.window_label != *window_label) continue;
    Json record = Json::object();
    record["event"] = event;
    record["windowLabel"] = window_label ? Json(*window_label) : Json(nullptr);
    record["payload"] = payload;
    deliveries.push_back({listener.page_label, listener.handler, std::move(record)});
  }
  return deliveries;
}

}  // namespace tolvex::core
