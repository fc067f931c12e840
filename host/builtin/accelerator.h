#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace orvex::host {

// A menu item's shortcut as pages write it ("CmdOrCtrl+Shift+K"), read into modifiers and one
// key named apart from any system's key codes: "A" to "Z", "0" to "9", "F1" to "F24", and the
// names of `acceleratorKeyNames`. Each backend translates the key to its own codes.
struct Accelerator {
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  std::string key;
  bool operator==(const Accelerator&) const = default;
};

// The longest accelerator text read; a longer one is refused before it is looked at.
inline constexpr std::size_t kMaxAcceleratorLength = 64;

// The accelerator, or the detail saying what is wrong with the text.
std::expected<Accelerator, std::string> parseAccelerator(std::string_view text);

// The named keys besides letters, digits and function keys, as `Accelerator::key` holds them.
std::span<const std::string_view> acceleratorKeyNames();

}  // namespace orvex::host
