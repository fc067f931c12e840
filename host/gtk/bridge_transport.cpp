#include "host/gtk/bridge_transport.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "host/page_scripts.h"

namespace orvex::host {
namespace {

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
  std::string_view request;
};

std::optional<RelayMessage> splitRelayMessage(std::string_view text) {
  const auto originEnd = text.find('\n');
  if (originEnd == std::string_view::npos) return std::nullopt;
  const auto urlEnd = text.find('\n', originEnd + 1);
  if (urlEnd == std::string_view::npos) return std::nullopt;
  return RelayMessage{.origin = text.substr(0, originEnd),
                      .url = text.substr(originEnd + 1, urlEnd - originEnd - 1),
                      .request = text.substr(urlEnd + 1)};
}

std::string stringOf(JSCValue* value) {
  gchar* chars = jsc_value_to_string(value);
  std::string text = chars != nullptr ? chars : "";
  g_free(chars);
  return text;
}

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
  Json envelope{
      {"id", pending->id}, {"ok", pending->outcome.ok}, {"value", pending->outcome.value}};
  std::string text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
  JSCValue* value = jsc_value_new_string(pending->context, text.c_str());
  webkit_script_message_reply_return_value(pending->reply, value);
  g_object_unref(value);
  return G_SOURCE_REMOVE;
}

CallArguments argumentsOf(const Json& request) {
  if (auto bytes = request.find("bytes"); bytes != request.end() && bytes->is_array()) {
    Bytes data;
    data.reserve(bytes->size());
    for (const Json& b : *bytes) data.push_back(b.is_number_unsigned() ? b.get<std::uint8_t>() : 0);
    return data;
  }
  if (auto args = request.find("args"); args != request.end()) return *args;
  return Json::object();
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
  WebKitUserScript* relay = webkit_user_script_new_for_world(
      std::string(relayScript()).c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(scripts, relay);
  webkit_user_script_unref(relay);
}

void BridgeTransport::receive(const std::string& windowLabel, const std::string& webviewLabel,
                              JSCValue* message, WebKitScriptMessageReply* reply) {
  if (!jsc_value_is_string(message)) return;
  const std::string text = stringOf(message);
  const auto parts = splitRelayMessage(text);
  if (!parts) return;
  Json request = Json::parse(parts->request, nullptr, false);
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) return;
  const Json& key = request["key"];
  if (!key.is_string() || !key_.matches(key.get_ref<const std::string&>())) {
    // Neither key is written out: the line must not hand the secret to whoever reads the stream.
    std::fputs("orvex: ignored a page call that did not carry this run's bridge key\n", stderr);
    return;
  }

  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                   JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))),
                                   request.value("id", Json()),
                                   {}};
  ReplyHandle handle([pending](ReplyOutcome outcome) mutable {
    pending->outcome = std::move(outcome);
    // Replies may be settled on a worker thread; the engine is only touched on the main one.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT, sendReply, pending,
        +[](gpointer p) { delete static_cast<PendingReply*>(p); });
  });
  route_(CommandCall{
      .command = request["cmd"].get<std::string>(),
      .arguments = argumentsOf(request),
      .windowLabel = windowLabel,
      .webviewLabel = webviewLabel,
      .origin = parts->origin == localOrigin_ ? CallOrigin::local()
                                              : CallOrigin::remote(std::string(parts->url)),
      .allowEntries = std::nullopt,
      .reply = std::move(handle),
  });
}

}  // namespace orvex::host
