#pragma once

#include <gio/gio.h>

#include <optional>

#include "host/builtin/window_system.h"

namespace orvex::host::gtk {

// The desktop's light or dark preference, read the freedesktop way: the desktop portal's
// org.freedesktop.appearance color-scheme setting, asked once without waiting and followed as it
// changes. Until the portal answers, and where there is none (no session bus, no portal, a
// portal too old for the setting), the GTK theme speaks for the desktop: a dark variant preferred
// or a theme named dark.
class DesktopColorScheme {
 public:
  DesktopColorScheme();
  ~DesktopColorScheme();
  DesktopColorScheme(const DesktopColorScheme&) = delete;
  DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;

  ColorScheme current() const;

 private:
  static void connected(GObject* source, GAsyncResult* result, gpointer self);
  static void answered(GObject* source, GAsyncResult* result, gpointer self);
  static void changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant* parameters, gpointer self);
  void read(const char* method);

  GCancellable* cancel_ = g_cancellable_new();
  GDBusConnection* bus_ = nullptr;
  guint subscription_ = 0;
  bool triedOlderRead_ = false;
  std::optional<ColorScheme> portal_;
};

}  // namespace orvex::host::gtk
