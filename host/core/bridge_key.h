#pragma once

#include <string>
#include <string_view>

namespace orvex::host {

// The per-run secret that page calls must carry. Made from the system's random source at start;
// it is placed in the page-side set-up script and compared in constant time, and never written
// anywhere else.
class BridgeKey {
 public:
  // 32 random bytes as 64 lower-case hex digits.
  static BridgeKey generate();

  bool matches(std::string_view candidate) const;
  // Only for building the page-side script.
  const std::string& scriptValue() const { return value_; }

 private:
  explicit BridgeKey(std::string value) : value_(std::move(value)) {}
  std::string value_;
};

}  // namespace orvex::host
