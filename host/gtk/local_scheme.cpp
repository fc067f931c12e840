/*
 * Serves the program's own pages to web views through a custom URI scheme and decides which
 * navigations may enter them. Once serveLocalOrigin has registered the scheme on a context, WebKit
 * calls answerRequest for requests to it, and the answer built from the asset table is turned into
 * a WebKit response. The start address stored on the view shapes that answer, so it has to be
 * stored before the view's first request. Entry is guarded separately, by a decide-policy handler
 * connected for each view.
 */
#include "host/gtk/local_scheme.h"

#include <libsoup/soup.h>

#include "host/gtk/view_origin.h"
#include "host/window/local_origin_entry.h"
#include "local_pages/local_origin_form.h"
#include "local_pages/local_origin_handler.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kStartAddressKey = "orvex-start-address";

// Gives an empty string both when the request has no view and when no start address was stored on
// it.
std::string startAddressOf(WebKitWebView* view) {
  auto* address =
      view ? static_cast<const char*>(g_object_get_data(G_OBJECT(view), kStartAddressKey))
           : nullptr;
  return address ? address : "";
}

void answerRequest(WebKitURISchemeRequest* request, gpointer data) {
  const auto* assets = static_cast<const AssetTable*>(data);
  std::string allowOrigin =
      webviewOrigin(startAddressOf(webkit_uri_scheme_request_get_web_view(request)),
                    LocalOriginForm::CustomScheme);
  LocalOriginHandler handler(*assets, localOriginAddress(), std::move(allowOrigin));
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  LocalResponse answer = handler.answer(
      {.url = webkit_uri_scheme_request_get_uri(request), .method = method ? method : "GET"});

  // g_bytes_new copies the body, because WebKit may still read the stream after this function has
  // returned and `answer` is gone.
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    // WebKit keeps the content type apart from the headers, so it is set on the response as well.
    // Header names compare without regard to case.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
  }
  // The response takes ownership of the headers here, which is why they are not released below
  // with the other objects.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean refuseEntryFromElsewhere(WebKitWebView* view, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The shown document's address: a navigation the page starts is decided before the view takes
  // its address, while the program's own loads have taken it already.
  const gchar* shown = webkit_web_view_get_uri(view);
  // Three cases reach the check: empty while the view shows nothing yet, "null" for a shown
  // document without an origin of its own, and otherwise that document's origin.
  std::string shownOrigin;
  if (shown != nullptr && *shown != '\0') {
    shownOrigin = originOf(view);
    if (shownOrigin.empty()) shownOrigin = "null";
  }
  const Arrival arrival =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD
          ? Arrival::BackOrForward
          : Arrival::Navigation;
  if (target == nullptr ||
      mayEnterLocalOrigin(target, shownOrigin, localOriginAddress(), arrival)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void keepLocalOriginToItself(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(refuseEntryFromElsewhere), nullptr);
}

std::string localOriginAddress() { return localOrigin(LocalOriginForm::CustomScheme); }

void serveLocalOrigin(WebKitWebContext* context, const AssetTable& assets) {
  std::string origin = localOriginAddress();
  std::string scheme = origin.substr(0, origin.find(':'));
  // The cast only fits the table into a gpointer; answerRequest turns it back into a const table.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answerRequest,
                                         const_cast<AssetTable*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void rememberStartAddress(WebKitWebView* view, const std::string& url) {
  // The view owns this copy and frees it when it goes or when another address is stored.
  g_object_set_data_full(G_OBJECT(view), kStartAddressKey, g_strdup(url.c_str()), g_free);
}

}  // namespace orvex::host::gtk
