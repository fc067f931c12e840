#include "host/guards/notification_text.h"

#include <algorithm>

#include "local_pages/utf8_text.h"

namespace orvex::host {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Decodes the character at `i` and moves past it. A sequence whose shape is right but whose
// value is not a character (overlong, a surrogate, beyond U+10FFFF) is one U+FFFD; a byte that
// starts no sequence, or a cut-off one, is one U+FFFD by itself.
char32_t decode(std::string_view text, std::size_t& i) {
  const Utf8Character c = decodeUtf8(text.substr(i));
  i += c.shapeLength;
  return c.code;
}

bool isLineBreak(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

bool isDropped(char32_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
  const bool direction = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
  return control || direction;
}

// The characters kept, at most `limit` of them; whether some were left over.
struct Kept {
  std::string text;
  bool cut = false;
};

Kept keep(std::string_view text, std::size_t limit, LineBreaks breaks) {
  Kept kept;
  kept.text.reserve(std::min(text.size(), limit));
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = decode(text, i);
    if (c == '\r' && i < text.size() && text[i] == '\n') ++i;  // CR LF is one break
    if (isLineBreak(c)) {
      c = breaks == LineBreaks::Keep ? U'\n' : U' ';
    } else if (c == '\t') {
      c = ' ';
    } else if (isDropped(c)) {
      continue;
    }
    if (count == limit) {
      kept.cut = true;
      return kept;
    }
    appendUtf8(kept.text, c);
    ++count;
  }
  return kept;
}

// Drops the last character of valid UTF-8.
void dropLastCharacter(std::string& text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
    text.pop_back();
  }
  if (!text.empty()) text.pop_back();
}

}  // namespace

std::string cleanNotificationText(std::string_view text, std::size_t maxCharacters,
                                  LineBreaks breaks) {
  Kept kept = keep(text, maxCharacters, breaks);
  if (!kept.cut) return std::move(kept.text);
  // Cut: the ellipsis takes the place of the last character kept.
  dropLastCharacter(kept.text);
  if (maxCharacters > 0) kept.text += kEllipsis;
  return std::move(kept.text);
}

std::string escapeNotificationMarkup(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

NotificationWording wordNotification(std::string_view sender, std::string_view summary,
                                     std::string_view body, NotificationService service) {
  NotificationWording wording;
  if (sender.empty()) {
    wording.summary = summary;
    wording.body = body;
  } else if (!service.showsBody) {
    wording.summary.append(sender);
    if (!summary.empty()) wording.summary.append(": ").append(summary);
  } else {
    wording.summary = summary;
    wording.body.append(sender);
    if (!body.empty()) wording.body.append("\n").append(body);
  }
  if (service.rendersMarkup) wording.body = escapeNotificationMarkup(wording.body);
  return wording;
}

std::string notShownSummary(std::size_t notShown, std::string_view site) {
  std::string text = "and " + std::to_string(notShown) + " more from ";
  text.append(site);
  return text;
}

}  // namespace orvex::host
