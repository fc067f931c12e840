#include "tests/e2e/support/pointer.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;

Display* display() { return gdk_x11_get_default_xdisplay(); }

// For a widget without a window of its own this is the origin of the window it is drawn in.
void origin(GtkWidget* widget, int& x, int& y) {
  gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
}

// GTK counts logical pixels, the X server the screen's own: GDK_SCALE=2 makes each two.
int scaleOf(GtkWidget* widget) {
  return gdk_window_get_scale_factor(gtk_widget_get_window(widget));
}

}  // namespace

void Pointer::moveTo(GtkWidget* widget, int x, int y) {
  int ox = 0, oy = 0;
  origin(widget, ox, oy);
  const int scale = scaleOf(widget);
  XTestFakeMotionEvent(display(), -1, (ox + x) * scale, (oy + y) * scale, CurrentTime);
  XFlush(display());
  app_.pump(30ms);
}

void Pointer::glide(GtkWidget* from, int fx, int fy, GtkWidget* to, int tx, int ty) {
  int ax = 0, ay = 0, bx = 0, by = 0;
  origin(from, ax, ay);
  origin(to, bx, by);
  constexpr int kSteps = 12;
  for (int step = 1; step <= kSteps; ++step) {
    int x = ax + fx + (bx + tx - ax - fx) * step / kSteps;
    int y = ay + fy + (by + ty - ay - fy) * step / kSteps;
    XTestFakeMotionEvent(display(), -1, x * scaleOf(to), y * scaleOf(to), CurrentTime);
    XFlush(display());
    app_.pump(40ms);
  }
}

void Pointer::button(int number, bool down) {
  XTestFakeButtonEvent(display(), static_cast<unsigned>(number), down ? True : False, CurrentTime);
  XFlush(display());
  app_.pump(60ms);
}

void Pointer::key(const char* keysymName, bool down) {
  KeyCode code = XKeysymToKeycode(display(), XStringToKeysym(keysymName));
  XTestFakeKeyEvent(display(), code, down ? True : False, CurrentTime);
  XFlush(display());
  app_.pump(30ms);
}

void Pointer::clickAt(GtkWidget* widget, int x, int y) {
  moveTo(widget, x, y);
  button(1, true);
  button(1, false);
}

void Pointer::clickCentre(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  int x = 0, y = 0;
  // The toplevel has a window of its own, so positions relative to it hold for windowless widgets
  // too.
  gtk_widget_translate_coordinates(widget, toplevel, gtk_widget_get_allocated_width(widget) / 2,
                                   gtk_widget_get_allocated_height(widget) / 2, &x, &y);
  // Arriving from outside, so that the widget sees the pointer enter before the press.
  moveTo(toplevel, x - 40, y - 40);
  moveTo(toplevel, x, y);
  button(1, true);
  button(1, false);
}

}  // namespace orvex::testing
