#include "local_pages/request_path.h"

#include <cstdint>
#include <span>

#include "local_pages/utf8_text.h"

namespace orvex {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What follows the local origin in `address`. A longer host or a port after the origin's text
// ("orvex://localhostx/", "orvex://localhost:8/") is another origin, not a path under this one.
std::string_view pathUnderOrigin(std::string_view address, std::string_view localOrigin) {
  if (!address.starts_with(localOrigin)) return {};
  const std::string_view rest = address.substr(localOrigin.size());
  if (!rest.empty() && rest.front() != '/') return {};
  return rest;
}

}  // namespace

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string requestPath(std::string_view url, std::string_view localOrigin) {
  const std::string_view address = url.substr(0, url.find_first_of("?#"));
  std::string_view path = pathUnderOrigin(address, localOrigin);
  if (path.ends_with('/')) path.remove_suffix(1);

  // Nearly every address is plain ASCII without escapes: then the path is taken as it is, in
  // one copy, rather than decoded and mended into two more.
  std::string text =
      path.find('%') == std::string_view::npos ? std::string(path) : percentDecode(path);
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (!isValidUtf8(bytes)) text = toValidUtf8(bytes);
  if (text.empty()) return "index.html";
  if (text.front() == '/') text.erase(0, 1);
  return text;
}

std::string assetKey(std::string_view path) {
  std::string key;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      key += '/';
      key += segment;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

}  // namespace orvex
