/*
 * Sorts each paused web request by its URL prefix and answers those that belong to the local
 * origin or the command channel. Network requests pass through with `respond` never called, and
 * our own requests that no document made get a 403 before either answerer sees them. Local pages
 * are answered before `answer` returns; channel calls are answered through a callback that turns
 * the channel's result into an HTTP answer, possibly later and on another thread.
 */
#include "host/channel/web_request_answers.h"

#include <algorithm>

#include "local_pages/local_origin_form.h"

namespace orvex::host {
namespace {

// The size test must come first: `std::equal` is given no end for `b` and would read past it if
// `a` were longer.
bool sameLetters(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

WebAnswer callAnswer(const ChannelAnswer& answer) {
  WebAnswer out{.status = answer.status,
                .reason = std::string(reasonPhrase(answer.status)),
                .headers = {},
                .body = {answer.body.begin(), answer.body.end()}};
  // Without the caller's origin here the engine keeps the answer from the page.
  if (!answer.allowOrigin.empty())
    out.headers.emplace_back("Access-Control-Allow-Origin", answer.allowOrigin);
  if (answer.status == 200) out.headers.emplace_back("Content-Type", "application/json");
  out.headers.emplace_back("Cache-Control", "no-store");
  return out;
}

}  // namespace

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    default:
      return "Internal Server Error";
  }
}

// The first match wins when a name is repeated. The value is returned as a copy, so it does not
// depend on `headers` staying alive.
std::optional<std::string> headerValue(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (sameLetters(key, name)) return value;
  }
  return std::nullopt;
}

WebRequestAnswers::WebRequestAnswers(std::optional<LocalOriginHandler> local,
                                     CommandChannel* channel, std::string windowLabel,
                                     std::string webviewLabel)
    : local_(std::move(local)),
      localPrefix_(localOrigin(LocalOriginForm::HttpHost) + "/"),
      channel_(channel),
      windowLabel_(std::move(windowLabel)),
      webviewLabel_(std::move(webviewLabel)) {}

std::string WebRequestAnswers::localPattern() {
  return localOrigin(LocalOriginForm::HttpHost) + "/*";
}

std::string WebRequestAnswers::channelPattern() { return std::string(kChannelAddress) + "*"; }

// An answerer that was not supplied claims nothing: its addresses fall through to Network, so
// `answer` can use `local_` and `channel_` unchecked.
RequestOwner WebRequestAnswers::ownerOf(std::string_view url) const {
  if (local_ && url.starts_with(localPrefix_)) return RequestOwner::LocalOrigin;
  if (channel_ != nullptr && CommandChannel::addresses(url)) return RequestOwner::CommandChannel;
  return RequestOwner::Network;
}

bool WebRequestAnswers::readsBody(const WebRequest& request) const {
  return request.fromDocument && ownerOf(request.url) == RequestOwner::CommandChannel &&
         CommandChannel::admits(request.method, headerValue(request.headers, "Origin"));
}

void WebRequestAnswers::answer(WebRequest request, Respond respond) {
  // Decided before the switch, because the channel case moves `request.url` away.
  const RequestOwner owner = ownerOf(request.url);
  if (owner != RequestOwner::Network && !request.fromDocument) {
    respond(WebAnswer{.status = 403,
                      .reason = std::string(reasonPhrase(403)),
                      .headers = {{"Cache-Control", "no-store"}},
                      .body = {}});
    return;
  }
  switch (owner) {
    case RequestOwner::Network:
      return;
    case RequestOwner::LocalOrigin: {
      LocalResponse page =
          local_->answer(LocalRequest{.url = request.url, .method = request.method});
      respond(WebAnswer{.status = page.status,
                        .reason = std::string(reasonPhrase(page.status)),
                        .headers = std::move(page.headers),
                        .body = std::move(page.body)});
      return;
    }
    case RequestOwner::CommandChannel: {
      ChannelRequest call{.url = std::move(request.url),
                          .method = std::move(request.method),
                          .origin = headerValue(request.headers, "Origin"),
                          .referer = headerValue(request.headers, "Referer"),
                          .body = std::move(request.body),
                          .bodyOverLimit = request.bodyOverLimit};
      // The callback holds only `respond`, nothing of this object, so a late answer does not touch
      // it. It is `mutable` because calling a `move_only_function` of this type needs a non-const
      // one.
      channel_->receive(std::move(call), windowLabel_, webviewLabel_,
                        [respond = std::move(respond)](ChannelAnswer answer) mutable {
                          respond(callAnswer(answer));
                        });
      return;
    }
  }
}

}  // namespace orvex::host
