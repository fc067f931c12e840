#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace orvex::host {

// The languages to check spelling in: those of the user's locale, as GLib names them
// ("de_CH", "de"), without the C locale and without encodings or modifiers.
std::vector<std::string> spellingLanguages();

// Marks misspelled words as the person types and offers suggestions in the context menu, in
// the user's languages for which a dictionary is installed. Without one, nothing is marked.
void checkSpelling(WebKitWebContext* context);

// checkSpelling for the view's context from the first key the person presses in the view on.
// A dictionary takes several megabytes once loaded, which a run in which nothing is typed never
// needs. A key press reaches the engine after the switch, so the first word typed is checked.
void checkSpellingOnceTyping(WebKitWebView* view);

}  // namespace orvex::host
