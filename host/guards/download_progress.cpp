#include "host/guards/download_progress.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace orvex::host {
namespace {

constexpr std::array<std::string_view, 6> kUnits = {"kB", "MB", "GB", "TB", "PB", "EB"};

// `value / divisor` rounded to the nearest whole, in integers: no rounding of a double can make
// 9.96 read as "10.0".
std::uint64_t rounded(std::uint64_t value, std::uint64_t divisor) {
  return value / divisor + (value % divisor >= divisor - divisor / 2 ? 1 : 0);
}

}  // namespace

std::string byteSizeText(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  std::uint64_t unit = 1000;
  for (std::size_t i = 0; i < kUnits.size(); ++i, unit *= 1000) {
    const bool last = i + 1 == kUnits.size();
    // Tenths while they read below ten; a larger unit once the whole would reach a thousand.
    if (const std::uint64_t tenths = rounded(bytes, unit / 10); tenths < 100) {
      return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " +
             std::string(kUnits[i]);
    }
    if (const std::uint64_t whole = rounded(bytes, unit); whole < 1000 || last) {
      return std::to_string(whole) + " " + std::string(kUnits[i]);
    }
  }
  return {};  // not reached: the last unit takes every size
}

std::string downloadProgressText(std::uint64_t received, std::optional<std::uint64_t> total) {
  if (!total || received > *total) return byteSizeText(received);
  return byteSizeText(received) + " of " + byteSizeText(*total);
}

double downloadFraction(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return 0.0;
  return std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0);
}

}  // namespace orvex::host
