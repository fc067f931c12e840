/*
 * Turns the named values of a command call into typed C++ values, or into a finished failure
 * message that a handler can pass straight to the page. Lookup goes through findMember, which
 * tells apart a bytes payload, an absent key and a present value; readRequired, readOptional and
 * readList build on it and check the JSON kind before converting. The exported readers mostly just
 * pick the kind, its wording and a limit. No state is kept and the call is left unchanged, so
 * arguments can be read in any order and more than once.
 */
#include "bridge/arguments.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <variant>

namespace orvex {
namespace {

// Control and quote characters are escaped so the description stays on one readable line and
// cannot be mistaken for the end of the quoted text.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  // The unsigned type matters: with a signed char, UTF-8 bytes from 0x80 up would be negative,
  // fall below 0x20 and be escaped. As it is they are copied unchanged, so "é" stays readable.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "\\u{%x}", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// The reader's own dump is already the shortest form that reads back as the same double.
// NaN and the infinities cannot come from parsed JSON, but a native caller could pass them and
// the dump would call them null.
std::string floatingText(const Json& value) {
  const double number = value.get<double>();
  if (std::isnan(number)) return "NaN";
  // An infinity has no digits to show, so its sign is taken from the comparison with zero.
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  return value.dump();
}

}  // namespace

std::string invalidArgsMessage(std::string_view key, std::string_view command,
                               std::string_view detail) {
  std::string message = "invalid args `";
  message.append(key).append("` for command `").append(command).append("`: ").append(detail);
  return message;
}

// Scalars are described with their value, while arrays, objects and binary values give just their
// kind, so a large nested argument cannot swell the message.
std::string describeJsonValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + floatingText(value) + "`";
    case Json::value_t::string:
      return "string " + quoted(value.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
  }
  // Reached only if the type is none of the enumerators above; it gives the function a result on
  // that path too.
  return "null";
}

namespace {

// The member under `key`: the value, none when absent, or the complete failure message when the
// arguments are bytes.
std::expected<const Json*, std::string> findMember(const CommandCall& call,
                                                   std::string_view command, std::string_view key) {
  // The bytes case has to be ruled out first, because std::get<Json> below throws when the variant
  // holds Bytes.
  if (std::holds_alternative<Bytes>(call.arguments)) {
    return std::unexpected(invalidArgsMessage(key, command,
                                              "command " + std::string(command) +
                                                  " expected a value for key " + std::string(key) +
                                                  " but the IPC call used a bytes payload"));
  }
  const Json& arguments = std::get<Json>(call.arguments);
  // A payload that is JSON but not an object, such as a bare 5 or a list, counts as having no
  // members: required readers then report a missing key and optional ones give none.
  if (!arguments.is_object()) return nullptr;
  const auto member = arguments.find(key);
  // The pointer refers into the call's own arguments, so it is valid only while the call lives and
  // they are unchanged. A member whose value is null still gives a non-null pointer, which lets
  // callers tell it from an absent one.
  return member == arguments.end() ? nullptr : &*member;
}

// For command "greet" and key "name" the page gets "invalid args `name` for command `greet`:
// command greet missing required key name".
std::string missingKey(std::string_view command, std::string_view key) {
  return invalidArgsMessage(
      key, command,
      "command " + std::string(command) + " missing required key " + std::string(key));
}

// `value` may be the member itself or one item of a list. A 5 where a text is due gives the detail
// "invalid type: integer `5`, expected a borrowed string".
std::string wrongType(std::string_view command, std::string_view key, const Json& value,
                      std::string_view expected) {
  return invalidArgsMessage(
      key, command,
      "invalid type: " + describeJsonValue(value) + ", expected " + std::string(expected));
}

// Five items against a limit of three give the detail "invalid length 5, expected at most 3
// elements".
std::string tooLong(std::string_view command, std::string_view key, std::size_t count,
                    std::size_t most, std::string_view unit) {
  return invalidArgsMessage(key, command,
                            "invalid length " + std::to_string(count) + ", expected at most " +
                                std::to_string(most) + " " + std::string(unit));
}

// A single value under `key` that must be there; `is` tells whether the value has the type, which
// `expected` names in the failure.
template <typename T, typename Is>
std::expected<T, std::string> readRequired(const CommandCall& call, std::string_view command,
                                           std::string_view key, Is is, std::string_view expected) {
  auto member = findMember(call, command, key);
  if (!member) return std::unexpected(std::move(member.error()));
  // Only an absent key is reported as missing. An explicit null goes on to the type check and
  // fails there as "invalid type: null".
  if (*member == nullptr) return std::unexpected(missingKey(command, key));
  // This check must precede the conversion: get<T> throws on some mismatched kinds and silently
  // converts between number kinds, so 1.5 read as an unsigned number would become 1.
  if (!is(**member)) return std::unexpected(wrongType(command, key, **member, expected));
  return (*member)->get<T>();
}

// The same for a value that may be left out: absent or null give none.
template <typename T, typename Is>
std::expected<std::optional<T>, std::string> readOptional(const CommandCall& call,
                                                          std::string_view command,
                                                          std::string_view key, Is is,
                                                          std::string_view expected) {
  auto member = findMember(call, command, key);
  if (!member) return std::unexpected(std::move(member.error()));
  // The pointer is tested before it is dereferenced. This result is a success holding an empty
  // optional, distinct from the failures around it.
  if (*member == nullptr || (*member)->is_null()) return std::optional<T>();
  if (!is(**member)) return std::unexpected(wrongType(command, key, **member, expected));
  return (*member)->get<T>();
}

// The list under `key`, which must be there and hold at most `maxItems` items (`unit` names them
// in the failure).
std::expected<const Json*, std::string> readList(const CommandCall& call, std::string_view command,
                                                 std::string_view key, std::size_t maxItems,
                                                 std::string_view unit) {
  auto member = findMember(call, command, key);
  if (!member) return std::unexpected(std::move(member.error()));
  if (*member == nullptr) return std::unexpected(missingKey(command, key));
  const Json& list = **member;
  if (!list.is_array()) return std::unexpected(wrongType(command, key, list, "a sequence"));
  // A list of exactly `maxItems` passes. The size is checked before callers reserve memory or copy
  // items, so an oversized list costs no more than its message.
  if (list.size() > maxItems) {
    return std::unexpected(tooLong(command, key, list.size(), maxItems, unit));
  }
  return &list;
}

constexpr auto isText = [](const Json& v) { return v.is_string(); };
constexpr auto isUnsigned = [](const Json& v) { return v.is_number_unsigned(); };
// Integers pass as well as fractions. Converting them to double rounds those that need more than
// 53 bits.
constexpr auto isNumber = [](const Json& v) { return v.is_number(); };
constexpr auto isBool = [](const Json& v) { return v.is_boolean(); };

}  // namespace

// The result is a copy, so it may outlive the call. The expected kind is worded differently from
// the optional reader's "a string", and pages see that wording.
std::expected<std::string, std::string> readTextArgument(const CommandCall& call,
                                                         std::string_view command,
                                                         std::string_view key) {
  return readRequired<std::string>(call, command, key, isText, "a borrowed string");
}

std::expected<std::uint64_t, std::string> readUnsignedArgument(const CommandCall& call,
                                                               std::string_view command,
                                                               std::string_view key) {
  return readRequired<std::uint64_t>(call, command, key, isUnsigned, "u64");
}

std::expected<double, std::string> readNumberArgument(const CommandCall& call,
                                                      std::string_view command,
                                                      std::string_view key) {
  return readRequired<double>(call, command, key, isNumber, "f64");
}

// There is no coercion: 0, 1 and the text "true" are all refused.
std::expected<bool, std::string> readBoolArgument(const CommandCall& call, std::string_view command,
                                                  std::string_view key) {
  return readRequired<bool>(call, command, key, isBool, "a boolean");
}

// Leaving the value out is allowed, but a wrong one is not: -1 is a failure, not none.
std::expected<std::optional<std::uint64_t>, std::string> readOptionalUnsignedArgument(
    const CommandCall& call, std::string_view command, std::string_view key) {
  return readOptional<std::uint64_t>(call, command, key, isUnsigned, "u64");
}

std::expected<std::optional<bool>, std::string> readOptionalBoolArgument(const CommandCall& call,
                                                                         std::string_view command,
                                                                         std::string_view key) {
  return readOptional<bool>(call, command, key, isBool, "a boolean");
}

std::expected<std::optional<std::string>, std::string> readOptionalTextArgument(
    const CommandCall& call, std::string_view command, std::string_view key) {
  return readOptional<std::string>(call, command, key, isText, "a string");
}

std::expected<std::optional<std::string>, std::string> readOptionalTextArgument(
    const CommandCall& call, std::string_view command, std::string_view key, std::size_t maxBytes) {
  auto text = readOptionalTextArgument(call, command, key);
  // A failure or an absent text passes through untouched; the size is looked at only when there is
  // a text. size() counts bytes, so "é" uses two of the limit.
  if (text && *text && (*text)->size() > maxBytes) {
    return std::unexpected(tooLong(command, key, (*text)->size(), maxBytes, "bytes"));
  }
  return text;
}

std::expected<std::vector<std::string>, std::string> readTextListArgument(const CommandCall& call,
                                                                          std::string_view command,
                                                                          std::string_view key,
                                                                          std::size_t maxItems) {
  auto list = readList(call, command, key, maxItems, "elements");
  if (!list) return std::unexpected(std::move(list.error()));
  std::vector<std::string> texts;
  texts.reserve((*list)->size());
  for (const Json& item : **list) {
    // The first item of another kind fails the whole list, and no partial result is returned. The
    // message describes that item but not its position. An empty list is a success with no texts.
    if (!item.is_string()) return std::unexpected(wrongType(command, key, item, "a string"));
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

std::expected<std::vector<std::uint64_t>, std::string> readUnsignedListArgument(
    const CommandCall& call, std::string_view command, std::string_view key, std::size_t maxItems) {
  auto list = readList(call, command, key, maxItems, "elements");
  if (!list) return std::unexpected(std::move(list.error()));
  std::vector<std::uint64_t> numbers;
  numbers.reserve((*list)->size());
  for (const Json& item : **list) {
    // Items follow the same rule as a single unsigned argument, so [1, -2] fails with "invalid
    // type: integer `-2`, expected u64".
    if (!item.is_number_unsigned()) return std::unexpected(wrongType(command, key, item, "u64"));
    numbers.push_back(item.get<std::uint64_t>());
  }
  return numbers;
}

std::expected<std::vector<std::uint8_t>, std::string> readBytesArgument(const CommandCall& call,
                                                                        std::string_view command,
                                                                        std::string_view key,
                                                                        std::size_t maxBytes) {
  // A raw payload must be taken here, because findMember, which readList uses, turns it into a
  // failure. The key then serves only to word the length message.
  if (const Bytes* bytes = std::get_if<Bytes>(&call.arguments)) {
    if (bytes->size() > maxBytes) {
      return std::unexpected(tooLong(command, key, bytes->size(), maxBytes, "bytes"));
    }
    return *bytes;
  }
  auto list = readList(call, command, key, maxBytes, "bytes");
  if (!list) return std::unexpected(std::move(list.error()));
  std::vector<std::uint8_t> bytes;
  bytes.reserve((*list)->size());
  for (const Json& item : **list) {
    // The kind is tested before the value is fetched, and the range is compared at 64 bits, before
    // the narrowing: 256 is refused instead of wrapping to 0.
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 255) {
      return std::unexpected(wrongType(command, key, item, "u8"));
    }
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
  }
  return bytes;
}

std::expected<std::optional<PointArgument>, std::string> readOptionalPointArgument(
    const CommandCall& call, std::string_view command, std::string_view key) {
  auto member = findMember(call, command, key);
  if (!member) return std::unexpected(std::move(member.error()));
  if (*member == nullptr || (*member)->is_null()) return std::optional<PointArgument>();
  const Json& point = **member;
  if (!point.is_object()) {
    return std::unexpected(wrongType(command, key, point, "a position {x, y}"));
  }
  // Beyond this no screen reaches; the bound keeps the rounding within the integer's range.
  constexpr double kFarthest = 1 << 24;
  PointArgument read;
  // Each name is paired with the address of the field it fills, so both coordinates get the same
  // checks. x comes first, so an empty object is reported as lacking `x`. Other members of the
  // object are ignored.
  for (const auto& [name, slot] : {std::pair{"x", &read.x}, std::pair{"y", &read.y}}) {
    const auto coordinate = point.find(name);
    if (coordinate == point.end()) {
      return std::unexpected(
          invalidArgsMessage(key, command, std::string("the position has no `") + name + "`"));
    }
    // The bound is inclusive in both directions: 16777216 passes, while 16777217 gets the same
    // message as a text would. Accepted fractions are then rounded with halves away from zero, so
    // 10.5 becomes 11 and -10.5 becomes -11.
    if (!coordinate->is_number() || std::abs(coordinate->get<double>()) > kFarthest) {
      return std::unexpected(invalidArgsMessage(key, command,
                                                "invalid type: " + describeJsonValue(*coordinate) +
                                                    " for the position's `" + name +
                                                    "`, expected a number of pixels"));
    }
    *slot = std::llround(coordinate->get<double>());
  }
  return std::optional<PointArgument>(read);
}

std::expected<std::string, std::string> readWindowLabelArgument(const CommandCall& call,
                                                                std::string_view command) {
  auto label = readOptionalTextArgument(call, command, "label");
  if (!label) return std::unexpected(std::move(label.error()));
  // The calling window stands in when the label is absent or null. An empty text is still a label
  // and is returned as given, and a bytes payload has already failed above.
  return label->value_or(call.windowLabel);
}

}  // namespace orvex
