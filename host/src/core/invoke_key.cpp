/*
 * Fills buffers from the kernel's getrandom and shapes the bytes into a 32-digit lower-case hex
 * key or a 32-bit id.
 */
#include "core/invoke_key.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <system_error>

namespace tolvex::core {
namespace {

// Loops because getrandom may return fewer bytes than asked or be interrupted; EINTR retries, any
// other error throws.
void fill_random(std::byte* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = getrandom(data, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    data += got;
    size -= static_cast<std::size_t>(got);
  }
}

}  // namespace

std::string draw_invoke_key() {
  std::array<std::byte, 16> bytes{};
  fill_random(bytes.data(), bytes.size());
  constexpr char digits[] = "0123456789abcdef";
  std::string key;
  for (const auto byte : bytes) {
    key += digits[std::to_integer<unsigned>(byte) >> 4];
    key += digits[std::to_integer<unsigned>(byte) & 0xf];
  }
  return key;
}

std::uint32_t draw_random_id() {
  std::array<std::byte, 4> bytes{};
  fill_random(bytes.data(), bytes.size());
  std::uint32_t id = 0;
  // Bytes are read as a big-endian number: 01 02 03 04 gives 0x01020304.
  for (const auto byte : bytes) id = (id << 8) | std::to_integer<std::uint32_t>(byte);
  return id;
}

}  // namespace tolvex::core
