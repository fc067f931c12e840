#include "host/gtk/load_error.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace orvex::host::gtk {

std::optional<Unreachable> unreachableBecause(const GError* error, bool online) {
  if (error == nullptr) return std::nullopt;
  // Stopped, replaced, turned into a download or handed elsewhere: nothing failed to arrive.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) ||
      error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return std::nullopt;
  }
  // No route at all: the computer is off the network, whatever the monitor says.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE) || !online) {
    return Unreachable::Offline;
  }
  if (error->domain == G_RESOLVER_ERROR ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND)) {
    return Unreachable::NameNotFound;
  }
  if (error->domain == G_TLS_ERROR) return Unreachable::NotSecure;
  return Unreachable::NotAnswering;
}

}  // namespace orvex::host::gtk
