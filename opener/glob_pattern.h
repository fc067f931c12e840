#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::opener {

// Why a pattern did not compile, and where (counted in characters, from 0).
struct PatternError {
  std::size_t position;
  std::string_view reason;

  // "Pattern syntax error near position <n>: <reason>"
  std::string message() const;
  friend bool operator==(const PatternError&, const PatternError&) = default;
};

inline constexpr std::string_view kWildcardsReason =
    "wildcards are either regular `*` or recursive `**`";
inline constexpr std::string_view kRecursiveWildcardsReason =
    "recursive wildcards must form a single path component";
inline constexpr std::string_view kInvalidRangeReason = "invalid range pattern";

struct MatchOptions {
  // A separator in the text is only matched by a separator in the pattern, never by "*", "?"
  // or a set.
  bool requireLiteralSeparator = false;
  // A "." at the start of the text or right after a separator is only matched by a literal ".".
  bool requireLiteralLeadingDot = false;
};

// A glob pattern matched against whole texts, case-sensitively. "*" is any run, "?" one
// character, "[...]" one character of a set or range ("[!...]" one outside it), "**" a whole
// component of any depth. "/" and "\" are both separators and match each other, so one pattern
// serves URLs and paths of either platform.
class GlobPattern {
 public:
  static std::expected<GlobPattern, PatternError> compile(std::string_view pattern);

  bool matches(std::string_view text, MatchOptions options = {}) const;
  const std::string& text() const { return text_; }

  struct Token;  // defined in the .cpp

  ~GlobPattern();
  GlobPattern(const GlobPattern&);
  GlobPattern(GlobPattern&&) noexcept;
  GlobPattern& operator=(const GlobPattern&);
  GlobPattern& operator=(GlobPattern&&) noexcept;

 private:
  GlobPattern(std::string text, std::vector<Token> tokens);

  std::string text_;
  std::vector<Token> tokens_;
};

}  // namespace orvex::opener
