#pragma once

#include <gtk/gtk.h>

#include <string>

namespace orvex::host::gtk {

// The program's name and version, in a dialog modal on `parent`.
void showAbout(GtkWindow* parent, const std::string& name, const std::string& version);

}  // namespace orvex::host::gtk
