#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::host {

// How much of a page's text a notification shows, in characters (code points). Enough for a
// sentence-long title and a paragraph; more only pushes other notifications off the screen.
inline constexpr std::size_t kNotificationSummaryCharacters = 120;
inline constexpr std::size_t kNotificationBodyCharacters = 1000;

enum class LineBreaks { Keep, Join };

// Page text as the desktop's notification service must receive it: valid UTF-8, each broken
// sequence (and each surrogate) replaced by U+FFFD; tabs become spaces; line breaks (CR LF, CR,
// LF, U+2028, U+2029) become one "\n", or a space with `Join`; every other control character
// goes, and so do the explicit direction controls (U+202A..U+202E, U+2066..U+2069), with which
// a text could turn its neighbours around. A text longer than `maxCharacters` keeps its first
// `maxCharacters - 1` characters and ends with "…", so it never has more than `maxCharacters`.
std::string cleanNotificationText(std::string_view text, std::size_t maxCharacters,
                                  LineBreaks breaks);

// Plain text as a body for a service that renders markup: "&", "<", ">", '"' and "'" become
// the XML entities, the only ones every such service is known to understand.
std::string escapeNotificationMarkup(std::string_view text);

// What the service says it does with a notification, from its capabilities.
struct NotificationService {
  bool showsBody = true;       // "body": without it only the summary is shown
  bool rendersMarkup = false;  // "body-markup"
};

struct NotificationWording {
  std::string summary;
  std::string body;
};

// The summary and body the service is given for a notice whose texts are plain text. `sender`,
// when not empty, is where the notice comes from (a page's origin): it is named before
// anything else the service shows, as the body's first line, or before the summary on a service
// that shows no body, so that no text of the sender's can stand in front of it. The body is
// escaped for a service that renders markup; the summary is plain text for every service.
NotificationWording wordNotification(std::string_view sender, std::string_view summary,
                                     std::string_view body, NotificationService service);

// The summary of the notices of `site` that were not shown (see NotificationSummaries):
// "and 5 more from https://a.example". Plain text; it follows the ones that were shown.
std::string notShownSummary(std::size_t notShown, std::string_view site);

}  // namespace orvex::host
