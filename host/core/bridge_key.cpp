#include "host/core/bridge_key.h"

#include <array>
#include <cstdint>
#include <stdexcept>

#ifdef _WIN32
// bcrypt.h needs the base types of windows.h first.
#include <windows.h>
// (kept apart so that include sorting leaves the order alone)
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

namespace orvex::host {
namespace {

std::array<std::uint8_t, 32> randomBytes() {
  std::array<std::uint8_t, 32> bytes{};
#ifdef _WIN32
  if (BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    throw std::runtime_error("the system's random source failed");
  }
#else
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) throw std::runtime_error("the system's random source failed");
    filled += static_cast<std::size_t>(n);
  }
#endif
  return bytes;
}

}  // namespace

BridgeKey BridgeKey::generate() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : randomBytes()) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return BridgeKey(std::move(text));
}

bool BridgeKey::matches(std::string_view candidate) const {
  // Every byte is compared whatever the first difference, so timing tells nothing about it.
  unsigned difference = candidate.size() != value_.size() ? 1u : 0u;
  for (std::size_t i = 0; i < value_.size(); ++i) {
    char c = i < candidate.size() ? candidate[i] : '\0';
    difference |= static_cast<unsigned>(static_cast<unsigned char>(c ^ value_[i]));
  }
  return difference == 0;
}

}  // namespace orvex::host
