#pragma once

#include <array>
#include <cstdint>

namespace tolvex::core {

inline constexpr int window_icon_size = 32;
inline constexpr std::size_t window_icon_bytes = window_icon_size * window_icon_size * 4;

// The first image of icons/icon.ico as straight RGBA, rows from the top.
extern const std::array<std::uint8_t, window_icon_bytes> window_icon_rgba;

}  // namespace tolvex::core
