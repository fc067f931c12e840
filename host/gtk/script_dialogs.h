#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace orvex::host::gtk {

// Shows a page's alert, confirm and prompt dialogs, and its question before it is left, as
// dialogs of the program on the page's window that name who speaks (see dialogSpeaker): the
// page on screen, or a frame of another origin in it. The page's text is shown in a scrolled
// area of bounded size, so that who speaks and the buttons are always on screen with it. A page
// that shows dialog after dialog can be stopped from the dialog itself (see DialogGate).
class ScriptDialogs {
 public:
  // What becomes of a page's question before it is left, for the window's close requests.
  struct Leaving {
    // The question is on screen on the window.
    std::function<void(GtkWindow*)> asked;
    // The person chose to stay on the page.
    std::function<void(GtkWindow*)> stayed;
  };

  explicit ScriptDialogs(Leaving leaving) : leaving_(std::move(leaving)) {}
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

  void attach(WebKitWebView* view, GtkWindow* window);

 private:
  Leaving leaving_;
};

}  // namespace orvex::host::gtk
