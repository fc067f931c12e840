#pragma once

#include <gtk/gtk.h>

#include "tests/e2e/support/app_harness.h"

namespace orvex::testing {

// Moves the real pointer and presses real buttons and keys (XTest), as a user would, turning
// the event loop between steps. Positions are relative to a widget's top left corner, in GTK's
// logical pixels at any scale.
class Pointer {
 public:
  explicit Pointer(AppHarness& app) : app_(app) {}

  void moveTo(GtkWidget* widget, int x, int y);
  // Moves in small steps, so that drags see motion on the way.
  void glide(GtkWidget* from, int fx, int fy, GtkWidget* to, int tx, int ty);
  void button(int number, bool down);
  // A key by its X keysym name, e.g. "Control_L".
  void key(const char* keysymName, bool down);
  // Moves to (x, y) of `widget`, then presses and lets go of the main button there.
  void clickAt(GtkWidget* widget, int x, int y);
  // Presses and lets go of the main button on the centre of `widget`, which may be one without
  // a window of its own (a button in a dialog).
  void clickCentre(GtkWidget* widget);

 private:
  AppHarness& app_;
};

}  // namespace orvex::testing
