#include "bridge/label_pattern.h"

#include <cstddef>
#include <utility>

namespace orvex {
namespace {

// Reads one UTF-8 character at `pos` and advances past it. A byte that does not start a valid
// sequence counts as one character of its own, so no input can make the matcher stall.
char32_t nextCharacter(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 1;
  char32_t value = lead;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  }
  if (length > 1) {
    if (pos + length > text.size()) length = 1;
    for (std::size_t i = 1; i < length; ++i) {
      if ((byte(pos + i) & 0xC0) != 0x80) {
        length = 1;
        break;
      }
      value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    if (length == 1) value = lead;
  }
  pos += length;
  return value;
}

}  // namespace

struct LabelPattern::Token {
  enum class Kind { literal, anyOne, anyRun, set };
  Kind kind = Kind::literal;
  char32_t character = 0;                             // literal
  bool negated = false;                               // set
  std::vector<std::pair<char32_t, char32_t>> ranges;  // set, inclusive bounds

  bool matchesOne(char32_t c) const {
    switch (kind) {
      case Kind::literal:
        return c == character;
      case Kind::anyOne:
        return true;
      case Kind::set: {
        bool inside = false;
        for (const auto& [low, high] : ranges) inside = inside || (c >= low && c <= high);
        return inside != negated;
      }
      case Kind::anyRun:
        break;
    }
    return false;
  }
};

namespace {

// Parses "[...]" starting at `pos` (just after the "["). A "]" right after the opening (or after
// "!") belongs to the set; a "-" between two characters makes a range. Returns false, leaving
// `pos` alone, when the set is never closed: the "[" is then an ordinary character.
bool parseSet(std::string_view pattern, std::size_t& pos, LabelPattern::Token& token) {
  std::size_t at = pos;
  token.kind = LabelPattern::Token::Kind::set;
  if (at < pattern.size() && pattern[at] == '!') {
    token.negated = true;
    ++at;
  }
  bool first = true;
  while (at < pattern.size()) {
    if (pattern[at] == ']' && !first) {
      pos = at + 1;
      return true;
    }
    first = false;
    const char32_t low = nextCharacter(pattern, at);
    char32_t high = low;
    if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
      ++at;
      high = nextCharacter(pattern, at);
    }
    token.ranges.emplace_back(low, high);
  }
  return false;
}

}  // namespace

LabelPattern::LabelPattern(std::string_view pattern) : text_(pattern) {
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    Token token;
    const char c = pattern[pos];
    if (c == '*') {
      ++pos;
      // Consecutive stars mean the same as one and would only multiply backtracking.
      if (!tokens_.empty() && tokens_.back().kind == Token::Kind::anyRun) continue;
      token.kind = Token::Kind::anyRun;
    } else if (c == '?') {
      ++pos;
      token.kind = Token::Kind::anyOne;
    } else if (c == '[') {
      std::size_t after = pos + 1;
      if (parseSet(pattern, after, token)) {
        pos = after;
      } else {
        token = Token{};
        token.character = nextCharacter(pattern, pos);
      }
    } else {
      token.character = nextCharacter(pattern, pos);
    }
    tokens_.push_back(std::move(token));
  }
}

// Greedy walk that remembers the last star: on a mismatch the star takes one more character
// and the rest is tried again. Linear in practice and never worse than text x pattern.
bool LabelPattern::matches(std::string_view text) const {
  std::size_t token = 0;
  std::size_t pos = 0;
  bool haveStar = false;
  std::size_t afterStar = 0;  // token index after the last star seen
  std::size_t starPos = 0;    // text position that star's run currently ends at
  while (pos < text.size()) {
    if (token < tokens_.size() && tokens_[token].kind == Token::Kind::anyRun) {
      haveStar = true;
      afterStar = ++token;
      starPos = pos;
      continue;
    }
    std::size_t next = pos;
    const char32_t c = nextCharacter(text, next);
    if (token < tokens_.size() && tokens_[token].matchesOne(c)) {
      ++token;
      pos = next;
      continue;
    }
    if (!haveStar) return false;
    nextCharacter(text, starPos);
    pos = starPos;
    token = afterStar;
  }
  while (token < tokens_.size() && tokens_[token].kind == Token::Kind::anyRun) ++token;
  return token == tokens_.size();
}

LabelPattern::~LabelPattern() = default;
LabelPattern::LabelPattern(const LabelPattern&) = default;
LabelPattern::LabelPattern(LabelPattern&&) noexcept = default;
LabelPattern& LabelPattern::operator=(const LabelPattern&) = default;
LabelPattern& LabelPattern::operator=(LabelPattern&&) noexcept = default;

}  // namespace orvex
