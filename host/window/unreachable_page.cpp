/*
 * Builds the HTML page that explains why the window's page did not load, and times the automatic
 * retries. The page is put together in one pass from wording chosen by the cause, with the
 * service's name and the address escaped as they are added. RetrySchedule separately counts
 * failures and turns the count into a delay.
 */
#include "host/window/unreachable_page.h"

#include <algorithm>

namespace orvex::host {
namespace {

// Covers both kinds of quote as well, so the result fits in element text and in a quoted
// attribute.
void appendEscaped(std::string& html, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        html += c;
    }
  }
}

// The server's name as a person knows it: the host of a web address, else the address.
std::string_view hostOf(std::string_view address) {
  const auto start = address.find("://");
  if (start == std::string_view::npos) return address;
  std::string_view rest = address.substr(start + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  const auto at = rest.rfind('@');
  return at == std::string_view::npos ? rest : rest.substr(at + 1);
}

struct Wording {
  std::string_view headline;
  std::string_view before;  // text before the host's name
  std::string_view after;
};

// The views point at string literals, so they stay valid after the return.
Wording wordingFor(Unreachable why) {
  switch (why) {
    case Unreachable::Offline:
      return {"You are offline", "This computer is not connected to a network, so ",
              " cannot be reached. The page opens by itself when the network is back."};
    case Unreachable::NotAnswering:
      return {"The server is not answering", "",
              " did not answer. The page is tried again by itself in a moment."};
    case Unreachable::NotSecure:
      return {"The connection is not secure", "",
              " could not prove that it is the server it claims to be, so nothing was sent to "
              "it. Someone on the network may be trying to read or change what you send."};
  }
  return {};
}

constexpr std::string_view kStyle =
    "body{font:16px system-ui,sans-serif;color:#222;background:#fafafa;margin:0;display:flex;"
    "min-height:100vh;align-items:center;justify-content:center}"
    "main{max-width:32em;padding:2em}h1{font-size:1.1em;color:#666;margin:0 0 .5em}"
    "h2{font-size:1.6em;margin:0 0 .6em}p{line-height:1.5}"
    "button{font:inherit;padding:.5em 1.6em;margin-top:1em}";

}  // namespace

std::string unreachablePage(Unreachable why, std::string_view serviceName,
                            std::string_view address) {
  const Wording words = wordingFor(why);
  std::string html = "<!doctype html><html><head><meta charset=utf-8><title>";
  appendEscaped(html, words.headline);
  html += "</title><style>";
  html += kStyle;
  html += "</style></head><body><main><h1>";
  appendEscaped(html, serviceName);
  html += "</h1><h2>";
  appendEscaped(html, words.headline);
  html += "</h2><p>";
  appendEscaped(html, words.before);
  html += "<strong>";
  appendEscaped(html, hostOf(address));
  html += "</strong>";
  appendEscaped(html, words.after);
  // The page is not the failed address's own document, so Retry goes there rather than reloading.
  html += "</p><button id=retry autofocus data-address=\"";
  // The address stays data in an attribute and is never pasted into the script. The browser undoes
  // the escapes, so dataset.address is the original text.
  appendEscaped(html, address);
  html += "\" onclick=\"location.href = this.dataset.address\">Retry</button>";
  html += "</main></body></html>";
  return html;
}

std::chrono::seconds RetrySchedule::next() {
  std::chrono::seconds delay = kFirst;
  // Successive calls give 1, 2, 4, 8, 16 and 32 seconds; the seventh reaches 64, which ends the
  // doubling and is cut to 60 below.
  for (int i = 0; i < failures_ && delay < kLongest; ++i) delay *= 2;
  // Six failures already reach the longest delay, so stopping the count at 16 changes no result
  // and keeps it from overflowing.
  failures_ = std::min(failures_ + 1, 16);
  return std::min(delay, kLongest);
}

}  // namespace orvex::host
