#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::host {

// How much of a page's text its alert, confirm or prompt dialog shows, in characters (code
// points): a few paragraphs, in a scrolled area of the dialog.
inline constexpr std::size_t kDialogTextCharacters = 2000;

// A page's dialog text as the dialog shows it: valid UTF-8 without controls or direction
// overrides, every line break one "\n" (as a notification's body is cleaned); lines that show
// nothing (empty, or only spaces and characters without a glyph) dropped at the start and the
// end, and each run of them inside made one empty line, so that no number of blank lines can set
// a line of the page's apart from the rest and pass it off as the dialog's own; at most
// kDialogTextCharacters characters, a longer text cut with "…".
std::string shapeDialogText(std::string_view text);

}  // namespace orvex::host
