#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <string>

namespace orvex::testing {

// A shown top-level window of this process of `type` (a dialog the program opened), or null.
GtkWidget* shownToplevel(GType type);

// How many of them are shown at once.
std::size_t shownToplevelCount(GType type);

// The same, for a type known by its name only (one the toolkit registers when first used).
GtkWidget* shownToplevelNamed(const char* typeName);

// The text of every label inside `widget`, joined by line breaks.
std::string labelTexts(GtkWidget* widget);

}  // namespace orvex::testing
