/*
 * Builds the HTML pages shown in place of one that could not be loaded or kept crashing, and
 * spaces out repeated tries. unreachablePage() and crashedPage() choose the words and hand them to
 * render(), which sets them into one document with its style and script inline. Names and
 * addresses are escaped at two points: in the wording, which render() inserts as finished HTML,
 * and in render() itself for the service name and the address to retry. RetrySchedule shares no
 * state with the pages.
 */
#include "host/window/unreachable_page.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace orvex::host {
namespace {

// Quotes are escaped too, so the result fits a quoted attribute such as data-address as well as
// element text. Other bytes pass unchanged, which keeps multi-byte UTF-8 characters whole.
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

std::string escaped(std::string_view text) {
  std::string html;
  appendEscaped(html, text);
  return html;
}

// What the page says, already as HTML: the parts that name the server are escaped by the caller.
struct Wording {
  std::string headline;
  std::string explanation;
  std::vector<std::string> advice;
};

// Takes service and host raw and escapes them here. The fixed texts already contain entities, so
// escaping the result once more would show those entities as text.
Wording wordingFor(Unreachable why, std::string_view service, std::string_view host) {
  const std::string server = "<strong>" + escaped(host) + "</strong>";
  switch (why) {
    case Unreachable::Offline:
      return {"You are offline",
              "This computer is not connected to a network, so " + escaped(service) +
                  " cannot reach " + server + ".",
              {"Check the network cable, or that Wi-Fi is on and connected."}};
    case Unreachable::NameNotFound:
      // The bare host, not the emphasised form in server: render() also puts the headline into the
      // title, where tags would show as text.
      return {escaped(service) + " cannot find " + escaped(host),
              "The name " + server +
                  " could not be looked up, so there is no server to ask for the page.",
              {"Check that this computer is connected to the internet.",
               "If other sites open, the network&#39;s name service may be failing; it often "
               "recovers by itself."}};
    case Unreachable::NotAnswering:
      return {"The server is not answering",
              server + " did not answer. It may be down or too busy for a moment.",
              {"The page opens by itself as soon as the server answers again."}};
    case Unreachable::NotSecure:
      return {
          "The connection is not secure",
          server +
              " could not prove that it is the server it claims to be, so nothing was sent to it.",
          {"Check that this computer&#39;s date and time are right: with a wrong clock, a valid "
           "certificate looks expired.",
           "On the network of a hotel, caf&eacute;, train or airport you may first have to sign "
           "in on its own page: open any web page in your browser to reach it, then come back.",
           "Otherwise someone on the network may be trying to read or change what you send. The "
           "page opens by itself once the server proves who it is."}};
  }
  // Reached only by a value outside the cases above; the page then has an empty headline and no
  // advice list.
  return {};
}

// Follows the desktop's light or dark preference, which the engine passes on to pages.
constexpr std::string_view kStyle =
    ":root{color-scheme:light dark;--text:#222;--quiet:#555;--back:#fafafa;--button:#fff;"
    "--edge:#888}"
    "@media (prefers-color-scheme:dark){:root{--text:#eee;--quiet:#bbb;--back:#1e1e1e;"
    "--button:#333;--edge:#999}}"
    "body{font:16px system-ui,sans-serif;color:var(--text);background:var(--back);margin:0;"
    "display:flex;min-height:100vh;align-items:center;justify-content:center}"
    "main{max-width:34em;padding:2em}h1{font-size:1.1em;color:var(--quiet);margin:0 0 .5em}"
    "h2{font-size:1.6em;margin:0 0 .6em}p,li{line-height:1.5}ul{padding-left:1.2em}"
    "#status{color:var(--quiet)}"
    "button{font:inherit;padding:.5em 1.6em;margin-top:.6em;color:var(--text);"
    "background:var(--button);border:1px solid var(--edge);border-radius:4px}"
    "button:disabled{opacity:.7}";

// Counts the next try down and shows a try in progress, whether the window or the person
// started it. Retry replaces the history entry: the page is the failed address's own entry.
constexpr std::string_view kScript =
    "(()=>{const s=document.getElementById('status'),r=document.getElementById('retry');"
    "const before=s.dataset.before||'';"
    "const trying=()=>{s.textContent=before+'Trying\\u2026';r.disabled=true;"
    "r.textContent='Trying\\u2026'};"
    "r.addEventListener('click',()=>{trying();location.replace(r.dataset.address)});"
    "if(!('next' in s.dataset))return;let left=Number(s.dataset.next);"
    "const when=s.dataset.when||'';"
    "const tick=()=>{if(left<=0){trying();return}"
    "s.textContent=before+'Trying again '+when+'in '+left+(left===1?' second.':' seconds.');"
    "left-=1;setTimeout(tick,1000)};tick()})()";

std::string plural(int count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string render(const Wording& words, std::string_view serviceName, std::string_view address,
                   std::optional<std::chrono::seconds> nextTry, int retries,
                   std::string_view when) {
  std::string html =
      "<!doctype html><html><head><meta charset=utf-8>"
      "<meta name=color-scheme content=\"light dark\"><title>";
  html += words.headline;
  html += "</title><style>";
  html += kStyle;
  html += "</style></head><body><main><h1>";
  appendEscaped(html, serviceName);
  html += "</h1><h2>";
  html += words.headline;
  html += "</h2><p>";
  html += words.explanation;
  html += "</p>";
  if (!words.advice.empty()) {
    html += "<ul>";
    for (const std::string& line : words.advice) html += "<li>" + line + "</li>";
    html += "</ul>";
  }
  // Needed twice: as the visible text and in data-before, from which the script rebuilds the line,
  // since each tick replaces the whole text. With retries 2 it reads "Tried again 2 times, with
  // the same result."
  const std::string before =
      retries > 0 ? "Tried again " + plural(retries, "time", "times") + ", with the same result. "
                  : "";
  html += "<p id=status aria-live=polite data-before=\"" + before + "\"";
  if (nextTry) {
    // Capped before the cast, as the count may be wider than int. With zero or less, the script
    // shows a try in progress at once instead of counting.
    const auto seconds = static_cast<int>(
        std::min<std::chrono::seconds::rep>(nextTry->count(), std::numeric_limits<int>::max()));
    html += " data-next=" + std::to_string(seconds) + " data-when=\"" + std::string(when) + "\">";
    html += before + "Trying again " + std::string(when) + "in " +
            plural(seconds, "second", "seconds") + ".";
  } else {
    // Without data-next the script stops after wiring the button, so no countdown runs and the
    // line stays as it is until Retry is pressed.
    html += ">" + before;
  }
  html += "</p><button id=retry autofocus data-address=\"";
  // The HTML parser undoes the escaping, so the script hands the address to location.replace as it
  // was given.
  appendEscaped(html, address);
  html += "\">Retry</button></main><script>";
  html += kScript;
  html += "</script></body></html>";
  return html;
}

}  // namespace

// Keeps a port: "me@host:8443/a@b" after the scheme gives "host:8443". Without "://" the whole
// address comes back. The result points into the caller's text and must not outlive it.
std::string_view hostOf(std::string_view address) {
  const auto start = address.find("://");
  if (start == std::string_view::npos) return address;
  std::string_view rest = address.substr(start + 3);
  // The path, query and fragment go first; an @ inside them would otherwise be taken for the end
  // of the user part.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  const auto at = rest.rfind('@');
  return at == std::string_view::npos ? rest : rest.substr(at + 1);
}

std::string unreachablePage(const UnreachablePage& page) {
  const Wording words = wordingFor(page.why, page.serviceName, hostOf(page.address));
  // Fits between "Trying again " and "in", hence the trailing space: "Trying again when the
  // network is back, or in 8 seconds." It is inserted unescaped, so it must stay fixed text.
  const std::string_view when =
      page.why == Unreachable::Offline ? "when the network is back, or " : "";
  return render(words, page.serviceName, page.address, page.nextTry, page.retries, when);
}

// Passes no next try and no retry count, so the page neither counts down nor mentions earlier
// tries; its script loads the address only when Retry is pressed.
std::string crashedPage(std::string_view serviceName, std::string_view address) {
  const std::string server = "<strong>" + escaped(hostOf(address)) + "</strong>";
  const Wording words{
      "This page stopped working",
      "The page of " + server + " stopped working twice in a row, so " + escaped(serviceName) +
          " did not load it again by itself.",
      {"Retry loads it once more. If it stops again, the computer may be short of memory: "
       "closing other programs can help."}};
  return render(words, serviceName, address, std::nullopt, 0, "");
}

// Doubles kFirst once for each failure counted so far: the first three calls from a count of zero
// give one, two and four times kFirst, up to the limit. Online and offline share the count; only
// the limit differs.
std::chrono::seconds RetrySchedule::next(bool online) {
  const std::chrono::seconds longest = online ? kLongestOnline : kLongestOffline;
  std::chrono::seconds delay = kFirst;
  // Stopping at the limit keeps a large count from overflowing the delay; the last doubling may
  // overshoot, which the final min trims.
  for (int i = 0; i < failures_ && delay < longest; ++i) delay *= 2;
  // Held one below the largest int, so that the addition cannot overflow on a later call.
  failures_ = std::min(failures_ + 1, std::numeric_limits<int>::max() - 1);
  return std::min(delay, longest);
}

}  // namespace orvex::host
