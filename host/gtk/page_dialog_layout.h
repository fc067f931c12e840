#pragma once

#include <gtk/gtk.h>

#include <string>

namespace orvex::host::gtk {

// The layout of a dialog that shows what a page says, so that it fits on the screen whatever the
// page's text: who speaks and the buttons are always on screen with the text.

// Who speaks, the dialog's primary text, becomes its title: wrapped like the text below it (long
// words too) and set apart from it, so that no line of the page's passes for it. Called once the
// dialog's texts are set.
void setHeading(GtkMessageDialog* dialog);

// Adds the page's text (shaped already, see shapeDialogText) below who speaks: wrapped at a
// bounded width, long words broken, as tall as it needs up to a share of the screen of `parent`,
// framed and scrolled beyond.
void addPageText(GtkMessageDialog* dialog, const std::string& text, GtkWindow* parent);

}  // namespace orvex::host::gtk
