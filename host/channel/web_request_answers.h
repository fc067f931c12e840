#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/channel/command_channel.h"
#include "local_pages/local_origin_handler.h"

namespace orvex::host {

// Headers in the order they are sent, as name and value.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request that a web view paused for us, as the engine gave it. A body the engine did not
// give, or one that could not be read, is none; one larger than any call may be is left unread
// and marked over the limit.
struct WebRequest {
  std::string method;
  std::string url;
  HeaderList headers;
  std::optional<std::string> body;
  bool bodyOverLimit = false;
  // False for a request of a service or shared worker, which the engine raises in every web
  // view of the process: it is no window's, and no call of any.
  bool fromDocument = true;
};

// What a web view sends back in place of the network's answer.
struct WebAnswer {
  int status = 0;
  std::string reason;
  HeaderList headers;
  std::vector<std::uint8_t> body;
};

// Whose a request is: the local origin's, the command channel's, or the network's (not ours).
enum class RequestOwner { Network, LocalOrigin, CommandChannel };

// Answers the requests of one web view that belong to the local origin (`http://orvex.localhost/`)
// or the command channel (`http://ipc.localhost/`), whatever engine paused them. Engines differ
// only in how a request is paused and its answer handed back; every decision is here.
class WebRequestAnswers {
 public:
  using Respond = std::move_only_function<void(WebAnswer)>;

  // Without `local` the local origin is not answered; without `channel` the command channel is
  // not. The channel must outlive this object.
  WebRequestAnswers(std::optional<LocalOriginHandler> local, CommandChannel* channel,
                    std::string windowLabel, std::string webviewLabel);

  // Which answerer, if any, `url` belongs to. Engines read a request's body only for the
  // command channel.
  RequestOwner ownerOf(std::string_view url) const;

  // Whether the answer to `request` (its method, address and headers read) depends on its body:
  // an engine reads no body otherwise.
  bool readsBody(const WebRequest& request) const;

  // The request headers that answers depend on; an engine that must look headers up one by one
  // asks for these only.
  static constexpr std::string_view kReadHeaders[] = {"Origin", "Referer"};

  // Answers a request of ours exactly once: at once for the local origin, and for a call
  // possibly later, from whichever thread settles it. A request that is not ours is answered
  // with nothing at all (the engine lets it go on); one of ours that no document made is
  // refused, unread and never routed.
  void answer(WebRequest request, Respond respond);

  // The address patterns an engine pauses requests for, with `*` standing for any rest.
  static std::string localPattern();
  static std::string channelPattern();

 private:
  std::optional<LocalOriginHandler> local_;
  std::string localPrefix_;
  CommandChannel* channel_;
  std::string windowLabel_;
  std::string webviewLabel_;
};

// The reason phrase sent with a status code.
std::string_view reasonPhrase(int status);

// A header's value by name, compared as HTTP does (without regard to ASCII case); none when the
// request has none.
std::optional<std::string> headerValue(const HeaderList& headers, std::string_view name);

}  // namespace orvex::host
