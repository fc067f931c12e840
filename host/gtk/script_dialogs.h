#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace orvex::host::gtk {

// Shows a page's alert, confirm and prompt dialogs, and its question before it is left, as
// dialogs of the program on the page's window that name the page's origin. A page that shows
// dialog after dialog can be stopped from the dialog itself (see DialogGate).
class ScriptDialogs {
 public:
  // `stayed`: the person chose to stay on a page that asked before being left.
  explicit ScriptDialogs(std::function<void(GtkWindow*)> stayed) : stayed_(std::move(stayed)) {}
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

  void attach(WebKitWebView* view, GtkWindow* window);

 private:
  std::function<void(GtkWindow*)> stayed_;
};

}  // namespace orvex::host::gtk
