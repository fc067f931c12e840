#pragma once

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "bridge/error.h"

namespace orvex::host::gtk {

// Takes over a GError that a GLib call set, frees it and leaves the pointer empty: its message,
// of kind Cancelled for a call cancelled on our side, Unsupported for a D-Bus method the other
// side does not have, System otherwise. `fallback` is the text when the call set no error.
inline Error takeError(GError*& error, std::string_view fallback = "unknown error") {
  if (error == nullptr) return {ErrorKind::System, std::string(fallback)};
  ErrorKind kind = ErrorKind::System;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    kind = ErrorKind::Cancelled;
  } else if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
    kind = ErrorKind::Unsupported;
  }
  Error taken{kind, error->message};
  g_clear_error(&error);
  return taken;
}

}  // namespace orvex::host::gtk
