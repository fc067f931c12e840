#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace orvex::host::gtk {

// The languages to check spelling in: those of the user's locale, as GLib names them
// ("de_CH", "de"), without the C locale and without encodings or modifiers.
std::vector<std::string> spellingLanguages();

// Marks misspelled words as the person types and offers suggestions in the context menu, in
// the user's languages for which a dictionary is installed. Without one, nothing is marked.
void checkSpelling(WebKitWebContext* context);

// The same, from the first time the person puts the caret into something editable in any page
// of `view`: the dictionaries are loaded then, once for the view's whole context, instead of at
// start where most sessions would only pay for them.
void checkSpellingWhenEditing(WebKitWebView* view);

// Makes the context menu's Ignore Spelling and Learn Spelling work on the word the person
// clicks: the engine enables them only for a selected word, and a right click in a field of
// `view` only puts the caret into it, so the word around the caret is selected first.
void selectTheWordForSpellingMenus(WebKitWebView* view);

}  // namespace orvex::host::gtk
