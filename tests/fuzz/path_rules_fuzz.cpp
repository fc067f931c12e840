// The path rules of both systems on any text a page may send: the first line is one path, every
// line a part to join and resolve.
#include <cstdint>
#include <string>
#include <vector>

#include "host/builtin/path_rules.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvex::host;
  const std::string_view text = orvex::fuzz::textOf(data, size);
  const auto [path, rest] = orvex::fuzz::splitAtLineBreak(text);
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] != '\n') continue;
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  for (PathStyle style : {PathStyle::Posix, PathStyle::Windows}) {
    const PathRules rules(style);
    const std::string normal = rules.normalize(path);
    // Normalizing is settled after once.
    if (rules.normalize(normal) != normal) __builtin_trap();
    (void)rules.join(parts);
    const std::string current = style == PathStyle::Windows ? "C:\\work" : "/work";
    if (!rules.isAbsolute(rules.resolve(parts, current))) __builtin_trap();
    (void)rules.dirname(path);
    (void)rules.basename(path, rest.substr(0, rest.find('\n')));
    (void)rules.extname(path);
  }
  return 0;
}
