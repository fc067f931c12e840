/*
 * Builds a page's dialog as a template in memory, runs it modally and returns what the person
 * chose. askModally lays out the rows from top to bottom and passes a Running from its own stack
 * as the init parameter. The dialog procedure keeps that pointer in DWLP_USER, fills the controls
 * from the question and writes the answer back before ending the dialog. DialogBoxIndirectParamW
 * blocks until then, which keeps the pointer and the referenced question valid.
 */
#include "host/win/script_dialog_window.h"

#include "host/win/dialog_template.h"
#include "host/win/text.h"

namespace orvex::host::win {
namespace {

constexpr int kMessage = 100;
// Dialog units.
constexpr short kWidth = 280;
constexpr short kMargin = 7;
constexpr short kMessageHeight = 64;
constexpr short kLine = 14;
constexpr short kButtonWidth = 60;

constexpr WORD kButton = DialogTemplate::kButton;
constexpr WORD kEdit = DialogTemplate::kEdit;

struct Running {
  const ScriptQuestion& question;
  ScriptAnswer answer;
};

std::wstring textOf(HWND window) {
  // The length leaves out the terminating null, so one more is reserved and then cut off: "abc"
  // needs a buffer of 4 and ends at size 3.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Edit controls break lines only at CR LF.
std::wstring withWindowsLineBreaks(const std::string& text) {
  std::wstring out;
  for (wchar_t c : widen(text)) {
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores it; some messages arrive before that, hence the check under
  // WM_COMMAND.
  auto* running = reinterpret_cast<Running*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      running = reinterpret_cast<Running*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetDlgItemTextW(dialog, kMessage, withWindowsLineBreaks(running->question.message).c_str());
      if (running->question.kind == ScriptQuestion::Kind::Prompt) {
        HWND entry = GetDlgItem(dialog, kScriptDialogEntry);
        // This limits what the person can type, not the default text set by the next call.
        SendMessageW(entry, EM_SETLIMITTEXT, 10000, 0);
        SetWindowTextW(entry, widen(running->question.defaultText).c_str());
        SetFocus(entry);
        SendMessageW(entry, EM_SETSEL, 0, -1);
        // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
        // default control and away from the entry.
        return FALSE;
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (running == nullptr) return FALSE;
      // Esc and the close button also arrive as IDCANCEL, even in an alert, which has no Cancel
      // button.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        running->answer.accepted = LOWORD(wParam) == IDOK;
        // Only a prompt has this control; for other kinds the text stays empty.
        if (HWND entry = GetDlgItem(dialog, kScriptDialogEntry)) {
          running->answer.text = narrow(textOf(entry));
        }
        running->answer.stopFurther = IsDlgButtonChecked(dialog, kScriptDialogStop) == BST_CHECKED;
        // IDOK is 1 and IDCANCEL 2, both above zero, so askModally can tell them from a failed
        // start.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

ScriptAnswer askModally(HWND owner, const ScriptQuestion& question) {
  using Kind = ScriptQuestion::Kind;
  const bool prompt = question.kind == Kind::Prompt;
  const bool leave = question.kind == Kind::Leave;
  // Each optional row pushes the later ones down by 21 units. An alert without the check box has
  // its button at 7 + 64 + 7 = 78 and height 99; a prompt with it has buttons at 120 and height
  // 141.
  short y = kMargin + kMessageHeight + kMargin;
  const short entryAt = y;
  if (prompt) y += kLine + kMargin;
  const short stopAt = y;
  if (question.offerToStop) y += kLine + kMargin;
  const short buttonsAt = y;
  const short height = static_cast<short>(buttonsAt + kLine + kMargin);
  // Must equal the number of add calls below, since the template declares it up front. The message
  // and OK make 2; a prompt with the check box has 5.
  const WORD controls = static_cast<WORD>(2 + (prompt ? 1 : 0) + (question.offerToStop ? 1 : 0) +
                                          (question.kind == Kind::Alert ? 0 : 1));
  DialogTemplate dialog(widen(leave ? std::string("Leave this page?") : question.who + " says"),
                        kWidth, height, controls);
  // A read-only edit control instead of a static label lets a long message scroll. Its text is set
  // in WM_INITDIALOG.
  dialog.add(kEdit, kMessage, ES_MULTILINE | ES_READONLY | WS_VSCROLL, kMargin, kMargin,
             kWidth - 2 * kMargin, kMessageHeight, L"");
  if (prompt) {
    dialog.add(kEdit, kScriptDialogEntry, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kMargin, entryAt,
               kWidth - 2 * kMargin, kLine, L"");
  }
  if (question.offerToStop) {
    dialog.add(kButton, kScriptDialogStop, BS_AUTOCHECKBOX | WS_TABSTOP, kMargin, stopAt,
               kWidth - 2 * kMargin, kLine, L"&Don't let this page show more dialogs");
  }
  // Buttons are placed from the right edge: OK at 280 - 7 - 60 = 213, Cancel at 213 - 7 - 60 =
  // 146.
  const short okAt = kWidth - kMargin - kButtonWidth;
  const short cancelAt = okAt - kMargin - kButtonWidth;
  dialog.add(kButton, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, okAt, buttonsAt, kButtonWidth, kLine,
             leave ? L"&Leave" : L"OK");
  if (question.kind != Kind::Alert) {
    dialog.add(kButton, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, cancelAt, buttonsAt, kButtonWidth,
               kLine, leave ? L"&Stay" : L"Cancel");
  }
  Running running{question, {}};
  // -1: the system could not show it; the page gets a dismissal.
  if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner, &procedure,
                              reinterpret_cast<LPARAM>(&running)) <= 0) {
    return {};
  }
  return running.answer;
}

}  // namespace orvex::host::win
