/*
 * Picks the Content-Type for a path by looking at the bytes first and the name second. Only when
 * the sniffer reports plain text, or the path ends in ".svg", does a linear scan of a fixed
 * extension table decide.
 */
#include "local_pages/content_type.h"

#include <array>
#include <utility>

#include "local_pages/content_sniffer.h"

namespace orvex {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kByExtension{{
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"html", "text/html"},
    {"svg", "image/svg+xml"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"csv", "text/csv"},
    {"txt", "text/plain"},
    {"ico", "image/vnd.microsoft.icon"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"bin", "application/octet-stream"},
}};

}  // namespace

std::string_view typeFromExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // A dot in a folder counts too: "a.b/c" yields "b/c", which matches no entry and gives
  // "text/html".
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& [name, type] : kByExtension) {
    if (name == extension) return type;
  }
  return "text/html";
}

std::string_view contentType(std::string_view path, std::span<const std::uint8_t> bytes) {
  // An SVG is XML, so sniffing one that opens with an XML declaration would lose "image/svg+xml".
  if (!path.ends_with(".svg")) {
    const std::string_view sniffed = sniffUnknownType(bytes);
    if (sniffed != "text/plain") return sniffed;
  }
  return typeFromExtension(path);
}

}  // namespace orvex
