/*
 * Decides whether a local path falls within configured glob patterns. Building compiles both
 * pattern lists up front and stops at the first one that fails, so an existing list holds only
 * compiled patterns. A query first reduces the path to a plain absolute form, then tests that
 * form, not the raw text, against deny and then allow. The reduction works on the text alone,
 * without consulting the file system, so the path need not exist.
 */
#include "opener/fs_allow_list.h"

#include <algorithm>
#include <cctype>

namespace orvex::opener {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Length of the root: "/" (1), "C:\" (3) or "\\server\share" up to its separator.
std::optional<std::size_t> rootLength(std::string_view path) {
  // The separator after the colon is required: "C:x" depends on the drive's current folder and
  // gets no root here.
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
      isSeparator(path[2])) {
    return 3;
  }
  // Tested before the single separator below, which would otherwise give "//server/share" a root
  // of length 1 and let ".." remove the share name.
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    // A share: two names after the double separator.
    std::size_t at = 2;
    for (int names = 0; names < 2; ++names) {
      const std::size_t start = at;
      while (at < path.size() && !isSeparator(path[at])) ++at;
      if (at == start) return std::nullopt;
      // A server name with no share after it, as in "\\server", is not a root.
      if (names == 0 && at == path.size()) return std::nullopt;
      if (names == 0) ++at;
    }
    return at;
  }
  if (!path.empty() && isSeparator(path[0])) return 1;
  return std::nullopt;
}

std::vector<GlobPattern> compileAll(const std::vector<std::string>& patterns,
                                    std::optional<OpenerError>& failure) {
  std::vector<GlobPattern> compiled;
  for (const std::string& text : patterns) {
    auto pattern = GlobPattern::compile(text);
    if (!pattern) {
      // An empty result also stands for an empty list, so callers must check `failure` to tell the
      // two apart.
      failure = shellFailure(pattern.error().message());
      return {};
    }
    compiled.push_back(std::move(*pattern));
  }
  return compiled;
}

}  // namespace

std::optional<std::string> normalizeAbsolutePath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  const auto root = rootLength(path);
  if (!root) return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t at = *root;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    const std::string_view part = path.substr(at, end - at);
    if (part == "..") {
      // A ".." with nothing left to remove refuses the whole path instead of stopping at the root:
      // "/a/../.." gives none.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string normal{path.substr(0, *root)};
  // Keep the path's own separator style: the root tells which one it uses.
  const char separator = isSeparator(path[0]) ? path[0] : path[2];
  // Only a share root lacks a trailing separator: "\\server\share" needs one before its first
  // part, while "/" and "C:\" already end in one.
  if (!isSeparator(normal.back()) && !parts.empty()) normal.push_back(separator);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) normal.push_back(separator);
    normal.append(parts[i]);
  }
  return normal;
}

OpenerResult<FsAllowList> FsAllowList::build(const std::vector<std::string>& allow,
                                             const std::vector<std::string>& deny,
                                             std::optional<bool> requireLiteralLeadingDot) {
#ifdef _WIN32
  constexpr bool kHiddenByDot = false;
#else
  constexpr bool kHiddenByDot = true;
#endif
  std::optional<OpenerError> failure;
  auto allowPatterns = compileAll(allow, failure);
  if (failure) return std::unexpected(std::move(*failure));
  auto denyPatterns = compileAll(deny, failure);
  if (failure) return std::unexpected(std::move(*failure));
  const MatchOptions options{
      .requireLiteralSeparator = true,
      .requireLiteralLeadingDot = requireLiteralLeadingDot.value_or(kHiddenByDot)};
  return FsAllowList{std::move(allowPatterns), std::move(denyPatterns), options};
}

bool FsAllowList::admits(std::string_view path) const {
  const auto normal = normalizeAbsolutePath(path);
  // A path that cannot be normalized is refused before any pattern is tried, even when an allow
  // pattern would match its raw text.
  if (!normal) return false;
  const auto matches = [&](const GlobPattern& p) { return p.matches(*normal, options_); };
  if (std::ranges::any_of(deny_, matches)) return false;
  return std::ranges::any_of(allow_, matches);
}

}  // namespace orvex::opener
