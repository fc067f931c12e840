#include "host/channel/command_channel.h"

#include <cstdio>
#include <memory>
#include <span>
#include <variant>

#include "host/core/page_message.h"
#include "local_pages/request_path.h"

namespace orvex::host {
namespace {

// The command named in the address: the path after the channel address, percent-decoded, up to
// a query or fragment.
std::string commandInAddress(std::string_view url) {
  std::string_view path = url.substr(kChannelAddress.size());
  path = path.substr(0, path.find_first_of("?#"));
  return percentDecode(path);
}

ChannelAnswer replyAnswer(bool ok, const Json& value, const std::string& origin) {
  Json envelope{{"ok", ok}, {"value", value}};
  return {200, envelope.dump(-1, ' ', false, Json::error_handler_t::replace), origin};
}

// The calling page's address, as far as the engine vouches for it: the Referer when it lies in
// the calling origin (a page can choose among its own addresses only), else the origin itself.
std::string callerAddress(const std::string& origin, const std::optional<std::string>& referer) {
  if (referer && referer->size() > origin.size() && referer->starts_with(origin) &&
      (*referer)[origin.size()] == '/') {
    return *referer;
  }
  return origin;
}

}  // namespace

std::string unreadableCallMessage(std::string_view command) {
  return "the call of command " + std::string(command) + " reached the host unreadable";
}

void CommandChannel::receive(ChannelRequest request, const std::string& windowLabel,
                             const std::string& webviewLabel, Respond respond) {
  // Without the engine's Origin nothing tells who is calling: img, script and frame loads and
  // no-cors requests arrive like that.
  if (!admits(request.method, request.origin)) {
    respond(ChannelAnswer{});
    return;
  }
  const std::string origin = *request.origin;
  if (request.bodyOverLimit) {
    respond(replyAnswer(false, tooLargeReason(), origin));
    return;
  }
  // The engine has been seen to drop request bodies; the call then still ends, with a text
  // naming the command from the address.
  if (!request.body) {
    respond(replyAnswer(false, unreadableCallMessage(commandInAddress(request.url)), origin));
    return;
  }
  auto decoded =
      decodePageMessage(std::span<char>(request.body->data(), request.body->size()), key_);
  if (auto* drop = std::get_if<PageMessageDrop>(&decoded)) {
    if (*drop == PageMessageDrop::WrongKey) {
      reportWrongKey(wrongKeyLines_);
      respond(ChannelAnswer{.status = 204, .body = {}, .allowOrigin = origin});
    } else {
      respond(replyAnswer(false, unreadableCallMessage(commandInAddress(request.url)), origin));
    }
    return;
  }
  if (auto* refusal = std::get_if<PageRefusal>(&decoded)) {
    respond(replyAnswer(false, refusal->reason, origin));
    return;
  }
  auto* call = &std::get<PageCall>(decoded);
  auto sink = std::make_shared<Respond>(std::move(respond));
  ReplyHandle reply([sink, origin](ReplyOutcome outcome) {
    (*sink)(replyAnswer(outcome.ok, outcome.value, origin));
  });
  route_(CommandCall{
      .command = std::move(call->command),
      .arguments = std::move(call->arguments),
      .windowLabel = windowLabel,
      .webviewLabel = webviewLabel,
      .origin = origin == localOrigin_ ? CallOrigin::local()
                                       : CallOrigin::remote(callerAddress(origin, request.referer)),
      .allowEntries = std::nullopt,
      .reply = std::move(reply),
  });
}

}  // namespace orvex::host
