#pragma once

#include <gtk/gtk.h>

#include <string>

#include "host/gtk/gobject_ptr.h"

namespace orvex::host::gtk {

// This process as the desktop sees it: one application named by the application id. The id is
// the program class of every window (X11 WM_CLASS, Wayland app id), so that the desktop entry of
// the same name matches the window, and, on the session bus, the name of the user's one running
// instance.
class DesktopInstance {
 public:
  // Names the program after `appId`; before the toolkit is initialised.
  static void nameProgram(const std::string& appId);

  // Claims `appId` on the session bus (the toolkit is initialised). When another instance owns it,
  // that instance is asked to bring its windows to the front and this one is handed over. Without
  // a session bus, or when the bus refuses the name, this process runs on its own.
  static DesktopInstance claim(const std::string& appId);

  DesktopInstance() = default;
  DesktopInstance(DesktopInstance&&) noexcept = default;
  DesktopInstance& operator=(DesktopInstance&& other) noexcept;
  // Gives the name on the session bus back.
  ~DesktopInstance();

  // Another instance runs and has been asked to show itself: this process has nothing to do.
  bool handedOver() const { return handedOver_; }

  // Makes `window` one of the windows that a later start of the program brings to the front.
  void adopt(GtkWindow* window);

 private:
  void release();

  GObjectPtr<GtkApplication> app_;
  bool handedOver_ = false;
};

}  // namespace orvex::host::gtk
