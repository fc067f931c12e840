#pragma once

#include <webkit2/webkit2.h>

#include "host/guards/persons_navigation.h"

namespace orvex::host::gtk {

// Follows the engine's navigations in `view` to tell whether the person started the document it
// shows (see PersonsNavigation). Connected after the handlers that refuse navigations, so that
// only what goes on is taken into account.
void watchPersonsNavigations(WebKitWebView* view);

// The program is about to navigate `view` with `kind` because the person asked (a history or
// reload key, the site bar).
void personAsks(WebKitWebView* view, NavigationKind kind);

// Whether the person started the document that `view` committed last; read from "load-changed"
// when a document commits, and valid until the next load starts.
bool personStartedDocument(WebKitWebView* view);

}  // namespace orvex::host::gtk
