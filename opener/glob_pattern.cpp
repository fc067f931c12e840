#include "opener/glob_pattern.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include "opener/unicode_text.h"

namespace orvex::opener {

namespace {

bool isSeparator(char32_t c) { return c == U'/' || c == U'\\'; }

bool sameChar(char32_t text, char32_t pattern) {
  return text == pattern || (isSeparator(text) && isSeparator(pattern));
}

struct CharSpan {
  char32_t first;
  char32_t last;  // equal to `first` for a single character
};

}  // namespace

struct GlobPattern::Token {
  enum class Kind { Literal, AnyChar, AnyRun, AnyDepth, InSet, NotInSet };
  explicit Token(Kind k, char32_t c = 0) : kind(k), literal(c) {}
  Kind kind;
  char32_t literal;
  std::vector<CharSpan> set;

  bool setHas(char32_t c) const {
    return std::ranges::any_of(set, [c](const CharSpan& span) {
      if (span.first == span.last) return sameChar(c, span.first);
      return c >= span.first && c <= span.last;
    });
  }
};

namespace {

using Token = GlobPattern::Token;

// "a-z" inside a set is a range; a "-" anywhere else stands for itself.
std::vector<CharSpan> parseSet(std::u32string_view body) {
  std::vector<CharSpan> spans;
  for (std::size_t i = 0; i < body.size();) {
    if (i + 2 < body.size() && body[i + 1] == U'-') {
      spans.push_back({body[i], body[i + 2]});
      i += 3;
    } else {
      spans.push_back({body[i], body[i]});
      i += 1;
    }
  }
  return spans;
}

enum class Outcome { Match, NoMatchHere, NoMatchAnywhere };

// Backtracking over the tokens. "No match anywhere" prunes the search once the text has run
// out, which keeps runs of "*" from trying every split again; a wildcard that already failed from
// one place in the text is not tried from there again, so no text (a page's, say) can make the
// search take more than tokens × text² steps.
class Matcher {
 public:
  Matcher(const std::vector<Token>& tokens, const std::u32string& text, MatchOptions options)
      : tokens_(tokens), text_(text), options_(options) {}

  Outcome from(std::size_t token, std::size_t at, bool afterSeparator) const {
    for (; token < tokens_.size(); ++token) {
      const Token& t = tokens_[token];
      if (t.kind == Token::Kind::AnyRun || t.kind == Token::Kind::AnyDepth) {
        return run(token, at, afterSeparator);
      }
      if (at == text_.size()) return Outcome::NoMatchAnywhere;
      const char32_t c = text_[at++];
      if (!single(t, c, afterSeparator)) return Outcome::NoMatchHere;
      afterSeparator = isSeparator(c);
    }
    return at == text_.size() ? Outcome::Match : Outcome::NoMatchHere;
  }

 private:
  bool single(const Token& t, char32_t c, bool afterSeparator) const {
    if (t.kind == Token::Kind::Literal) return sameChar(c, t.literal);
    if (options_.requireLiteralSeparator && isSeparator(c)) return false;
    if (options_.requireLiteralLeadingDot && afterSeparator && c == U'.') return false;
    switch (t.kind) {
      case Token::Kind::AnyChar:
        return true;
      case Token::Kind::InSet:
        return t.setHas(c);
      case Token::Kind::NotInSet:
        return !t.setHas(c);
      default:
        return false;
    }
  }

  Outcome run(std::size_t token, std::size_t at, bool afterSeparator) const {
    const std::uint64_t state =
        (std::uint64_t{token} * (text_.size() + 1) + at) * 2 + afterSeparator;
    if (failedRuns_.contains(state)) return Outcome::NoMatchHere;
    const Outcome outcome = runOnce(token, at, afterSeparator);
    if (outcome == Outcome::NoMatchHere) failedRuns_.insert(state);
    return outcome;
  }

  Outcome runOnce(std::size_t token, std::size_t at, bool afterSeparator) const {
    const bool anyDepth = tokens_[token].kind == Token::Kind::AnyDepth;
    if (Outcome rest = from(token + 1, at, afterSeparator); rest != Outcome::NoMatchHere) {
      return rest;
    }
    while (at < text_.size()) {
      const char32_t c = text_[at++];
      if (options_.requireLiteralLeadingDot && afterSeparator && c == U'.') {
        return Outcome::NoMatchHere;
      }
      afterSeparator = isSeparator(c);
      // "**" resumes only at component starts, unless it ends the pattern and so stands for
      // everything below; "*" stops at separators when they are literal.
      if (anyDepth && !afterSeparator && token + 1 < tokens_.size()) continue;
      if (!anyDepth && options_.requireLiteralSeparator && afterSeparator) {
        return Outcome::NoMatchHere;
      }
      if (Outcome rest = from(token + 1, at, afterSeparator); rest != Outcome::NoMatchHere) {
        return rest;
      }
    }
    return Outcome::NoMatchHere;
  }

  const std::vector<Token>& tokens_;
  const std::u32string& text_;
  MatchOptions options_;
  // (token, place, after a separator) of the wildcards that found no match from there.
  mutable std::unordered_set<std::uint64_t> failedRuns_;
};

}  // namespace

std::string PatternError::message() const {
  return "Pattern syntax error near position " + std::to_string(position) + ": " +
         std::string{reason};
}

GlobPattern::GlobPattern(std::string text, std::vector<Token> tokens)
    : text_(std::move(text)), tokens_(std::move(tokens)) {}
GlobPattern::~GlobPattern() = default;
GlobPattern::GlobPattern(const GlobPattern&) = default;
GlobPattern::GlobPattern(GlobPattern&&) noexcept = default;
GlobPattern& GlobPattern::operator=(const GlobPattern&) = default;
GlobPattern& GlobPattern::operator=(GlobPattern&&) noexcept = default;

std::expected<GlobPattern, PatternError> GlobPattern::compile(std::string_view pattern) {
  const std::u32string chars = utf8ToUtf32(pattern);
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < chars.size()) {
    const char32_t c = chars[i];
    if (c == U'?') {
      tokens.emplace_back(Token::Kind::AnyChar);
      ++i;
    } else if (c == U'*') {
      const std::size_t start = i;
      while (i < chars.size() && chars[i] == U'*') ++i;
      const std::size_t stars = i - start;
      if (stars > 2) return std::unexpected(PatternError{start + 2, kWildcardsReason});
      if (stars == 1) {
        tokens.emplace_back(Token::Kind::AnyRun);
        continue;
      }
      // "**" must be a whole component: preceded by the start or a separator, followed by a
      // separator (taken into the token) or the end.
      if (start != 0 && !isSeparator(chars[start - 1])) {
        return std::unexpected(PatternError{start - 1, kRecursiveWildcardsReason});
      }
      if (i < chars.size()) {
        if (!isSeparator(chars[i])) {
          return std::unexpected(PatternError{i, kRecursiveWildcardsReason});
        }
        ++i;
      }
      if (tokens.empty() || tokens.back().kind != Token::Kind::AnyDepth) {
        tokens.emplace_back(Token::Kind::AnyDepth);
      }
    } else if (c == U'[') {
      // The closing "]" is searched from the second character of the set on, so "[]]" and
      // "[!]]" list a "]".
      const bool negated = i + 1 < chars.size() && chars[i + 1] == U'!';
      const std::size_t bodyStart = negated ? i + 2 : i + 1;
      const std::size_t minimumEnd = negated ? i + 4 : i + 3;
      std::size_t close = std::u32string::npos;
      if (minimumEnd <= chars.size()) close = chars.find(U']', bodyStart + 1);
      if (close == std::u32string::npos) {
        return std::unexpected(PatternError{i, kInvalidRangeReason});
      }
      Token token{negated ? Token::Kind::NotInSet : Token::Kind::InSet};
      token.set = parseSet(std::u32string_view{chars}.substr(bodyStart, close - bodyStart));
      tokens.push_back(std::move(token));
      i = close + 1;
    } else {
      tokens.emplace_back(Token::Kind::Literal, c);
      ++i;
    }
  }
  return GlobPattern{std::string{pattern}, std::move(tokens)};
}

bool GlobPattern::matches(std::string_view text, MatchOptions options) const {
  const std::u32string chars = utf8ToUtf32(text);
  return Matcher{tokens_, chars, options}.from(0, 0, true) == Outcome::Match;
}

}  // namespace orvex::opener
