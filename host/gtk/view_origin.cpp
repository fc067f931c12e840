/*
 * Reduces a view's current address to its origin text, turning a missing address, a missing text
 * and the opaque origin's "null" alike into an empty string.
 */
#include "host/gtk/view_origin.h"

namespace orvex::host::gtk {

std::string originOf(WebKitWebView* view) {
  const gchar* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) return {};
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  gchar* text = webkit_security_origin_to_string(origin);
  std::string serialised = text != nullptr ? text : "";
  g_free(text);
  webkit_security_origin_unref(origin);
  return serialised == "null" ? std::string() : serialised;
}

}  // namespace orvex::host::gtk
