/*
 * Takes script messages from WebKit to the host's route and brings the answers back. attach
 * registers the channel and connects onMessage, which hands each message to receive with the
 * labels stored at attach time. receive splits the text, decodes the request and then drops it,
 * refuses it or routes it as a CommandCall. Refused and routed calls both answer through
 * replyHandleFor, whose PendingReply keeps the engine's objects referenced until sendReply has
 * run.
 */
#include "host/gtk/bridge_transport.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "host/core/page_message.h"
#include "host/core/page_scripts.h"
#include "host/gtk/user_scripts.h"

namespace orvex::host::gtk {
namespace {

// Signal data for one attached web view, deleted with the signal's closure. It holds the transport
// by plain pointer, so the transport must outlive the connection.
struct Attachment {
  BridgeTransport* transport;
  std::string windowLabel;
  std::string webviewLabel;
};

gboolean onMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                   gpointer data) {
  auto* a = static_cast<Attachment*>(data);
  a->transport->receive(a->windowLabel, a->webviewLabel, message, reply);
  return TRUE;
}

// What the relay sends: the frame's origin and address, each ended by a line break, then the
// page's request text. Neither of the first two can hold a line break, so the request cannot
// shift them.
struct RelayMessage {
  std::string_view origin;
  std::string_view url;
  std::span<char> request;
};

// Cuts at the first two line breaks only, so later ones stay in the request. With "app", a break,
// "app/x", a break and "{}", the breaks sit at 3 and 9: url is the 5 characters from 4 and request
// starts at 10. The parts point into text and must not outlive it; fewer than two breaks give
// nullopt.
std::optional<RelayMessage> splitRelayMessage(std::span<char> text) {
  const std::string_view view(text.data(), text.size());
  const auto originEnd = view.find('\n');
  if (originEnd == std::string_view::npos) return std::nullopt;
  const auto urlEnd = view.find('\n', originEnd + 1);
  if (urlEnd == std::string_view::npos) return std::nullopt;
  return RelayMessage{.origin = view.substr(0, originEnd),
                      .url = view.substr(originEnd + 1, urlEnd - originEnd - 1),
                      .request = text.subspan(urlEnd + 1)};
}

// The engine's own copy of the message text, written into where it lies (see decodePageMessage).
struct MessageText {
  gchar* chars;
  std::size_t size;
  ~MessageText() { g_free(chars); }
};

// Owns what a reply needs until it is sent on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  Json id;
  ReplyOutcome outcome;

  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

gboolean sendReply(gpointer data) {
  auto* pending = static_cast<PendingReply*>(data);
  // A failed outcome also goes out as a returned value, so the ok flag passed into the text is
  // what tells the two apart.
  const std::string text = replyText(pending->id, pending->outcome.ok, pending->outcome.value);
  JSCValue* value = jsc_value_new_string(pending->context, text.c_str());
  webkit_script_message_reply_return_value(pending->reply, value);
  g_object_unref(value);
  return G_SOURCE_REMOVE;
}

ReplyHandle replyHandleFor(JSCValue* message, WebKitScriptMessageReply* reply, Json id) {
  // The signal only lends the reply and the context, so both are referenced here to outlast it.
  // The callback below must run at most once, since pending is deleted after sending.
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))),
                                   std::move(id),
                                   {}};
  return ReplyHandle([pending](ReplyOutcome outcome) mutable {
    pending->outcome = std::move(outcome);
    // Replies may be settled on a worker thread; the engine is only touched on the main one.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT, sendReply, pending,
        +[](gpointer p) { delete static_cast<PendingReply*>(p); });
  });
}

}  // namespace

void BridgeTransport::attach(WebKitUserContentManager* scripts, std::string windowLabel,
                             std::string webviewLabel) {
  webkit_user_content_manager_register_script_message_handler_with_reply(scripts, kBridgeChannel,
                                                                         kBridgeWorld);
  auto* attachment = new Attachment{this, std::move(windowLabel), std::move(webviewLabel)};
  std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannel;
  g_signal_connect_data(
      scripts, signal.c_str(), G_CALLBACK(onMessage), attachment,
      +[](gpointer data, GClosure*) { delete static_cast<Attachment*>(data); }, GConnectFlags{});
  addStartScript(scripts, relayScript(localOrigin_), kBridgeWorld);
}

void BridgeTransport::receive(const std::string& windowLabel, const std::string& webviewLabel,
                              JSCValue* message, WebKitScriptMessageReply* reply) {
  // jsc_value_to_string would turn other kinds of value into text too, so the type is checked
  // first.
  if (!jsc_value_is_string(message)) return;
  gchar* chars = jsc_value_to_string(message);
  if (chars == nullptr) return;
  MessageText text{chars, std::strlen(chars)};
  const auto parts = splitRelayMessage({text.chars, text.size});
  if (!parts) return;
  // Only the request part goes to the decoder; origin and url lie before it in the same buffer and
  // are still read below.
  auto decoded = decodePageMessage(parts->request, key_);
  if (auto* drop = std::get_if<PageMessageDrop>(&decoded)) {
    if (*drop == PageMessageDrop::WrongKey) reportWrongKey(wrongKeyLines_);
    return;
  }
  if (auto* refusal = std::get_if<PageRefusal>(&decoded)) {
    replyHandleFor(message, reply, std::move(refusal->id)).reject(std::move(refusal->reason));
    return;
  }
  auto& call = std::get<PageCall>(decoded);
  // The labels come from the attachment, not from the message. Any origin other than localOrigin_
  // makes the call remote; it then carries the frame's address, copied because the buffer is freed
  // on return.
  route_(CommandCall{
      .command = std::move(call.command),
      .arguments = std::move(call.arguments),
      .windowLabel = windowLabel,
      .webviewLabel = webviewLabel,
      .origin = parts->origin == localOrigin_ ? CallOrigin::local()
                                              : CallOrigin::remote(std::string(parts->url)),
      .allowEntries = std::nullopt,
      .reply = replyHandleFor(message, reply, std::move(call.id)),
  });
}

}  // namespace orvex::host::gtk
