#include "host/guards/notification_text.h"

#include <algorithm>

namespace orvex::host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kEllipsis = "\u2026";

// Decodes the character at `i` and moves past it. A sequence whose shape is right but whose
// value is not a character (overlong, a surrogate, beyond U+10FFFF) is one U+FFFD; a byte that
// starts no sequence, or a cut-off one, is one U+FFFD by itself.
char32_t decode(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (text.size() - i < length) {
    ++i;
    return kReplacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    value = (value << 6) | (next & 0x3F);
  }
  i += length;
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (value < minimum || value > 0x10FFFF || surrogate) return kReplacement;
  return value;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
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
    append(kept.text, c);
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

}  // namespace orvex::host
