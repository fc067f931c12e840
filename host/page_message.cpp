/*
 * Turns the text a page sends into a PageCall, or into nothing. Size and nesting are checked on
 * the raw characters first, so that the JSON parser meets only text within both bounds; then the
 * fields are picked out of the parsed object.
 */
#include "host/page_message.h"

namespace orvex::host {
namespace {

// Array and object nesting outside strings, stopping as soon as it passes the bound.
bool nestingWithinBound(std::string_view text) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is passed over, so the escaped quote in "a\"[" does not
      // end the string and the bracket is not counted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxCallNesting) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

CallArguments argumentsOf(const Json& request) {
  if (auto bytes = request.find("bytes"); bytes != request.end() && bytes->is_array()) {
    Bytes data;
    data.reserve(bytes->size());
    for (const Json& b : *bytes) {
      // An element that is not an unsigned number up to 255 becomes 0, which keeps the length: [7,
      // 300, "x"] gives 7, 0, 0.
      data.push_back(b.is_number_unsigned() && b.get<std::uint64_t>() <= 255 ? b.get<std::uint8_t>()
                                                                             : 0);
    }
    return data;
  }
  if (auto args = request.find("args"); args != request.end()) return *args;
  return Json::object();
}

}  // namespace

std::optional<PageCall> decodePageCall(std::string_view text) {
  if (text.size() > kMaxCallTextBytes || !nestingWithinBound(text)) return std::nullopt;
  // With exceptions off, bad JSON gives a discarded value, which fails the object check.
  Json request = Json::parse(text, nullptr, false);
  if (!request.is_object()) return std::nullopt;
  auto cmd = request.find("cmd");
  if (cmd == request.end() || !cmd->is_string()) return std::nullopt;
  auto key = request.find("key");
  return PageCall{.id = request.value("id", Json()),
                  .command = cmd->get<std::string>(),
                  .key = key != request.end() && key->is_string() ? key->get<std::string>() : "",
                  .arguments = argumentsOf(request)};
}

}  // namespace orvex::host
