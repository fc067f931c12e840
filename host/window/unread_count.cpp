/*
 * Finds an unread count in a page title and decides when a changed count may be published. The
 * title is cut and trimmed, then tried against three patterns in turn, and the number that comes
 * out is compared with the last one published. A differing count goes out at once or waits in a
 * single slot, which a later title can replace or empty. Nothing here starts a timer or reads a
 * clock: the caller passes the time in and has to come back for a waiting count.
 */
#include "host/window/unread_count.h"

#include <algorithm>
#include <cctype>

namespace orvex::host {
namespace {

// More digits than a service shows: the title's "(2027)" is more likely a year than a count.
constexpr std::size_t kMaxDigits = 4;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A count of 1 to kMaxDigits digits, optionally capped with "+", and nothing else.
std::optional<unsigned> countIn(std::string_view text) {
  if (!text.empty() && text.back() == '+') text.remove_suffix(1);
  // The length limit also keeps the sum below from overflowing, as 9999 is the largest result. A
  // lone "+" is empty by now and is refused.
  if (text.empty() || text.size() > kMaxDigits || !std::ranges::all_of(text, isDigit)) {
    return std::nullopt;
  }
  unsigned count = 0;
  for (char c : text) count = count * 10 + static_cast<unsigned>(c - '0');
  return count;
}

// "(3)" or "[3]" at the title's start.
std::optional<unsigned> leadingBracketed(std::string_view title) {
  if (title.size() < 3 || (title[0] != '(' && title[0] != '[')) return std::nullopt;
  const char close = title[0] == '(' ? ')' : ']';
  const std::size_t end = title.find(close);
  if (end == std::string_view::npos) return std::nullopt;
  return countIn(title.substr(1, end - 1));
}

// "(3)" or "[3]" at the title's end.
std::optional<unsigned> trailingBracketed(std::string_view title) {
  if (title.size() < 3 || (title.back() != ')' && title.back() != ']')) return std::nullopt;
  const char open = title.back() == ')' ? '(' : '[';
  const std::size_t start = title.rfind(open);
  if (start == std::string_view::npos) return std::nullopt;
  // For "Orvex (3)" the size is 9 and the bracket is at 6, so one character is taken from 7. The
  // opening bracket is always before the last character, so the length cannot wrap below zero.
  return countIn(title.substr(start + 1, title.size() - start - 2));
}

bool startsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Only the text is lowered, so the word has to be given in lower case.
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return text.size() == word.size() || !std::isalnum(static_cast<unsigned char>(text[word.size()]));
}

// "3 unread" anywhere, the number a word of its own.
std::optional<unsigned> unreadPhrase(std::string_view title) {
  constexpr std::string_view kWord = "unread";
  for (std::size_t i = 0; i < title.size(); ++i) {
    // Skips "v3 unread", and the later digits of such a number too, since each follows a letter or
    // digit.
    if (!isDigit(title[i]) || (i > 0 && std::isalnum(static_cast<unsigned char>(title[i - 1])))) {
      continue;
    }
    std::size_t end = i;
    while (end < title.size() && isDigit(title[end])) ++end;
    const std::optional<unsigned> count = countIn(title.substr(i, end - i));
    std::size_t word = end;
    if (word < title.size() && title[word] == '+') ++word;
    if (word < title.size() && title[word] == ' ' && count &&
        startsWithWord(title.substr(word + 1), kWord)) {
      return count;
    }
    i = end;
  }
  return std::nullopt;
}

}  // namespace

unsigned unreadCount(std::string_view title) {
  title = trimmed(title.substr(0, std::min(title.size(), kMaxTitleRead)));
  // The first pattern that matches wins, even with zero: "(0) 3 unread" counts 0.
  for (auto read : {leadingBracketed, trailingBracketed, unreadPhrase}) {
    if (std::optional<unsigned> count = read(title)) return *count;
  }
  return 0;
}

std::optional<UnreadBadge::Update> UnreadBadge::titled(std::string_view title,
                                                       Clock::time_point now) {
  const unsigned count = unreadCount(title);
  if (count == shown_) {
    // Back to what the desktop shows before the held change was due: nothing to change.
    held_.reset();
    return std::nullopt;
  }
  // The wait runs from the last published change, so further titles do not prolong it: with 3
  // shown at 0 ms, 4 at 100 ms and 5 at 200 ms, 5 is due at 500 ms.
  if (lastShown_ && now - *lastShown_ < kMinInterval) {
    held_ = count;
    return std::nullopt;
  }
  return publish(count, now);
}

std::optional<UnreadBadge::Clock::time_point> UnreadBadge::heldUntil() const {
  if (!held_ || !lastShown_) return std::nullopt;
  return *lastShown_ + kMinInterval;
}

std::optional<UnreadBadge::Update> UnreadBadge::due(Clock::time_point now) {
  const std::optional<Clock::time_point> until = heldUntil();
  if (!until || now < *until) return std::nullopt;
  return publish(*held_, now);
}

std::optional<UnreadBadge::Update> UnreadBadge::publish(unsigned count, Clock::time_point now) {
  // Compared before shown_ is overwritten below, or no count would ever seem to have grown.
  const Update update{.count = count, .grew = count > shown_};
  shown_ = count;
  lastShown_ = now;
  held_.reset();
  return update;
}

}  // namespace orvex::host
