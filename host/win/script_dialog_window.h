#pragma once

#include <windows.h>

#include <string>

namespace orvex::host::win {

// What a page's dialog asks, as the program shows it.
struct ScriptQuestion {
  enum class Kind { Alert, Confirm, Prompt, Leave };
  Kind kind = Kind::Alert;
  // Who asks: the page's origin, or "This page".
  std::string who;
  // The page's text, already cleaned and bounded.
  std::string message;
  std::string defaultText;
  // Offers "Don't let this page show more dialogs" (host/guards/dialog_gate.h).
  bool offerToStop = false;
};

struct ScriptAnswer {
  bool accepted = false;
  std::string text;  // what the person typed into a prompt
  bool stopFurther = false;
};

// The dialog's controls, for the tests that answer it.
inline constexpr int kScriptDialogEntry = 101;
inline constexpr int kScriptDialogStop = 102;

// Shows the question as a modal dialog over `owner` and waits for the person; closed in any
// other way (Esc, the close button, its owner going), it is a dismissal.
ScriptAnswer askModally(HWND owner, const ScriptQuestion& question);

}  // namespace orvex::host::win
