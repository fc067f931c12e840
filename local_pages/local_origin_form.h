#pragma once

#include <string>
#include <string_view>

namespace orvex {

// How a backend addresses the local origin. WebView2 can intercept plain http, so Windows uses
// "http://orvex.localhost"; WebKitGTK cannot, so Linux uses the custom scheme "orvex://localhost".
enum class LocalOriginForm { HttpHost, CustomScheme };

// The local origin's address for a backend form, without a trailing "/". `useHttpsScheme`
// switches the http form to https; the custom scheme has no secure variant of its own.
std::string localOrigin(LocalOriginForm form, bool useHttpsScheme = false);

// The origin of a web view, formed from its start address, as sent in
// Access-Control-Allow-Origin by the local origin:
//   "data:"                    -> "null"
//   http/https with a host     -> scheme "://" host, plus ":" port when it is not the default
//   http/https without a host  -> "null"
//   any other scheme s         -> HttpHost: "http://" s ".localhost" ("https://" with
//                                 useHttpsScheme); CustomScheme: s "://localhost"
// An address that has no valid scheme or port gives "null". Scheme and host compare and come
// out in lower case.
std::string webviewOrigin(std::string_view startUrl, LocalOriginForm form,
                          bool useHttpsScheme = false);

}  // namespace orvex
