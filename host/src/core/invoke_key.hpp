#pragma once

#include <cstdint>
#include <string>

namespace tolvex::core {

// 128 bits from the kernel's random source, as 32 lower-case hex digits. Throws when the
// source fails: the bridge must not run with a guessable key.
std::string draw_invoke_key();

// A random id from the same source, for HTTP clients.
std::uint32_t draw_random_id();

}  // namespace tolvex::core
