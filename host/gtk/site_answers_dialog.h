#pragma once

#include <gtk/gtk.h>

#include "host/gtk/permission_prompt.h"

namespace orvex::host::gtk {

// The person's own review of what they answered to sites: every origin with what it was allowed
// or refused, and a Reset for each answer, which takes it back at once (see
// PermissionPrompts::forget). A dialog of the program, modal on `parent`, reached only from the
// window's own menus: no page can open, read or drive it.
void showSiteAnswers(GtkWindow* parent, PermissionPrompts& prompts);

}  // namespace orvex::host::gtk
