/*
 * Stands in for a window manager where maximizing is concerned: it listens on the root window for
 * _NET_WM_STATE messages, records the requested state on the window and hands the action to the
 * test. It uses its own X connection, apart from GTK's.
 */
#include "tests/e2e/support/maximize_requests.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orvex::testing {

struct MaximizeRequests::Connection {
  // Must stay the first member, as the atoms below are initialised from it.
  Display* display = XOpenDisplay(nullptr);
  Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);

  void keep(Window window, bool maximized) {
    Atom states[] = {vertical, horizontal};
    // A count of 0 leaves the property empty, which means not maximized.
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), maximized ? 2 : 0);
    XSync(display, False);
  }
};

MaximizeRequests::MaximizeRequests() : x_(std::make_unique<Connection>()) {
  XSelectInput(x_->display, DefaultRootWindow(x_->display), SubstructureNotifyMask);
  // Makes sure the server has the selection before a test triggers a request.
  XSync(x_->display, False);
}

MaximizeRequests::~MaximizeRequests() { XCloseDisplay(x_->display); }

int MaximizeRequests::next(AppHarness& app) {
  int action = -1;
  app.waitUntil([&] {
    // Reads only events already pending, so XNextEvent can't block the application's loop, and
    // leaves those after the first match for the next call.
    while (action == -1 && XPending(x_->display) > 0) {
      XEvent event;
      XNextEvent(x_->display, &event);
      const XClientMessageEvent& m = event.xclient;
      if (event.type == ClientMessage && m.message_type == x_->state &&
          (static_cast<Atom>(m.data.l[1]) == x_->vertical ||
           static_cast<Atom>(m.data.l[2]) == x_->vertical)) {
        // 1 asks to add the state, 0 to remove it; -1 is returned if no request came in time.
        action = static_cast<int>(m.data.l[0]);
        x_->keep(m.window, action == 1);
      }
    }
    return action != -1;
  });
  return action;
}

}  // namespace orvex::testing
