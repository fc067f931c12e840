/*
 * Lists the site answers a ProfileAnswers object holds in a modal dialog and forgets the selected
 * one on request. showSiteAnswers lays out the dialog and blocks while it runs; its first message
 * adds the columns and starts the reading, whose completion sorts and shows the rows. A shared
 * Shown carries the state between the dialog's messages and the completions, which hold it weakly.
 * A list index is used directly as an index into its rows, so the two must stay in the same order.
 * The Reset button is worked out anew whenever the selection or that state changes.
 */
#include "host/win/site_answers_window.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "host/guards/site_answer_words.h"
#include "host/win/dialog_template.h"
#include "host/win/permission_kinds.h"
#include "host/win/text.h"

namespace orvex::host::win {
namespace {

// Dialog units.
constexpr short kWidth = 300;
constexpr short kMargin = 7;
constexpr short kListHeight = 120;
constexpr short kNoteHeight = 20;
constexpr short kLine = 14;
constexpr short kButtonWidth = 60;

// Sent to itself once the system has scaled the dialog to a new monitor's DPI.
constexpr UINT kFitColumns = WM_APP + 1;

// UTF-8 like the other texts given to say(), which widens them; the escaped bytes are an ellipsis.
constexpr char kReading[] = "Reading the answers\xE2\x80\xA6";
constexpr char kNoAnswers[] = "No site has asked you anything yet.";

// The dialog while it is shown. Completions hold it weakly: one that arrives after the dialog
// has gone changes nothing.
struct Shown {
  std::shared_ptr<ProfileAnswers> answers;
  HWND dialog = nullptr;
  // Set on WM_INITDIALOG and not cleared when the dialog goes, so a dialog that was closed can be
  // told from one that never came up.
  bool opened = false;
  // In the order of the list's items: the selected item's index picks the answer to forget.
  std::vector<ProfileAnswer> rows;
  // Stays false while the answers are being read and after a failed read, which keeps Reset
  // disabled.
  bool listed = false;
  // Allows one reset at a time; cleared by the completion, whether it succeeded or not.
  bool resetting = false;
};

HWND listOf(const Shown& shown) { return GetDlgItem(shown.dialog, kSiteAnswersList); }

void say(const Shown& shown, const std::string& text) {
  SetDlgItemTextW(shown.dialog, kSiteAnswersNote, widen(text).c_str());
}

// Starting from -1 searches from the first item; the result is -1 when nothing is selected.
int selectedRow(const Shown& shown) {
  return static_cast<int>(SendMessageW(listOf(shown), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                       MAKELPARAM(LVNI_SELECTED, 0)));
}

void followSelection(const Shown& shown) {
  const bool can = shown.listed && !shown.resetting && selectedRow(shown) >= 0 &&
                   selectedRow(shown) < static_cast<int>(shown.rows.size());
  HWND reset = GetDlgItem(shown.dialog, kSiteAnswersReset);
  // A disabled button cannot keep the keyboard: the list takes it.
  if (!can && GetFocus() == reset) {
    // TRUE says that wParam is a control's handle. Unlike a bare SetFocus, this message also keeps
    // the dialog's default button right. It must come before the button is disabled.
    SendMessageW(shown.dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(listOf(shown)), TRUE);
  }
  EnableWindow(reset, can ? TRUE : FALSE);
}

// With no answer left, the sentence takes the list's place.
void showEmpty(const Shown& shown) {
  HWND list = listOf(shown);
  RECT area{};
  GetWindowRect(list, &area);
  // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gives screen
  // ones. The rectangle is converted as two points.
  MapWindowPoints(nullptr, shown.dialog, reinterpret_cast<POINT*>(&area), 2);
  ShowWindow(list, SW_HIDE);
  MoveWindow(GetDlgItem(shown.dialog, kSiteAnswersNote), area.left, area.top,
             area.right - area.left, area.bottom - area.top, TRUE);
  say(shown, kNoAnswers);
}

void setCell(HWND list, int row, int column, const std::string& text) {
  // A local copy, because the item's text pointer is not const; it outlives the synchronous
  // SendMessageW.
  std::wstring wide = widen(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void fill(Shown& shown, std::vector<ProfileAnswer> answers) {
  std::sort(answers.begin(), answers.end(), [](const ProfileAnswer& a, const ProfileAnswer& b) {
    return std::tuple(a.origin, permissionKindTitle(a.kind)) <
           std::tuple(b.origin, permissionKindTitle(b.kind));
  });
  // Stored before the items go in, as a change to an item can notify the dialog at once, and
  // followSelection then reads both fields.
  shown.rows = std::move(answers);
  shown.listed = true;
  if (shown.rows.empty()) return showEmpty(shown);
  HWND list = listOf(shown);
  for (std::size_t i = 0; i < shown.rows.size(); ++i) {
    const ProfileAnswer& row = shown.rows[i];
    std::wstring origin = widen(row.origin);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = origin.data();
    const int at =
        static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    if (at < 0) continue;
    setCell(list, at, 1, std::string(permissionKindTitle(row.kind)));
    setCell(list, at, 2, std::string(answerTitle(row.answer)));
  }
  say(shown, "");
}

// Shares of the list's width, in physical pixels, so that the columns follow its scale.
struct Column {
  const wchar_t* title;
  int share;
};
// The shares add up to 100. A client area 400 pixels wide gives columns of 200, 120 and 80.
constexpr Column kColumns[] = {{L"Site", 50}, {L"Permission", 30}, {L"Answer", 20}};

int columnWidth(HWND list, const Column& column) {
  RECT client{};
  GetClientRect(list, &client);
  // Division rounds down, so the columns together do not exceed the list: 333 pixels give 166, 99
  // and 66, which is 331.
  return (client.right - client.left) * column.share / 100;
}

void addColumns(HWND list) {
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  int index = 0;
  for (const Column& column : kColumns) {
    LVCOLUMNW made{};
    made.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    made.pszText = const_cast<wchar_t*>(column.title);
    made.cx = columnWidth(list, column);
    made.iSubItem = index;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&made));
    ++index;
  }
}

void fitColumns(HWND list) {
  int index = 0;
  for (const Column& column : kColumns) {
    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index++),
                 MAKELPARAM(columnWidth(list, column), 0));
  }
}

void list(const std::shared_ptr<Shown>& shown) {
  say(*shown, kReading);
  std::weak_ptr<Shown> weak = shown;
  shown->answers->list([weak](const auto& answers) {
    auto alive = weak.lock();
    // The object can outlive its window for a moment, since showSiteAnswers holds it until the
    // modal call has returned; hence both checks.
    if (!alive || alive->dialog == nullptr) return;
    if (!answers) {
      say(*alive, "The answers could not be read: " + answers.error());
      return;
    }
    fill(*alive, *answers);
    followSelection(*alive);
  });
}

void reset(const std::shared_ptr<Shown>& shown) {
  const int row = selectedRow(*shown);
  if (shown->resetting || row < 0 || row >= static_cast<int>(shown->rows.size())) return;
  // A copy, since the completion needs the answer after the row it came from may have moved or
  // gone.
  const ProfileAnswer answer = shown->rows[static_cast<std::size_t>(row)];
  shown->resetting = true;
  // Disables Reset at once, so a second click cannot start another reset while this one is
  // pending.
  followSelection(*shown);
  std::weak_ptr<Shown> weak = shown;
  shown->answers->forget(answer, [weak, answer](const auto& done) {
    auto alive = weak.lock();
    if (!alive || alive->dialog == nullptr) return;
    alive->resetting = false;
    if (!done) {
      say(*alive, "The answer could not be reset: " + done.error());
      followSelection(*alive);
      return;
    }
    // Found again by what it is: the rows may have moved meanwhile.
    const auto at = std::find(alive->rows.begin(), alive->rows.end(), answer);
    // The item is deleted first, while the iterator still gives its index. With rows A, B and C,
    // forgetting B deletes item 1 and then row 1, leaving C at index 1 in both.
    if (at != alive->rows.end()) {
      SendMessageW(listOf(*alive), LVM_DELETEITEM,
                   static_cast<WPARAM>(std::distance(alive->rows.begin(), at)), 0);
      alive->rows.erase(at);
    }
    if (alive->rows.empty()) {
      showEmpty(*alive);
    } else {
      say(*alive, "");
    }
    followSelection(*alive);
  });
}

INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it, though some messages arrive earlier; the cases that
  // use it check for that.
  auto* held = reinterpret_cast<std::shared_ptr<Shown>*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      held = reinterpret_cast<std::shared_ptr<Shown>*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      (*held)->dialog = dialog;
      (*held)->opened = true;
      addColumns(listOf(**held));
      EnableWindow(GetDlgItem(dialog, kSiteAnswersReset), FALSE);
      // Last, because its completion needs the dialog's handle and the columns in place.
      list(*held);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (held != nullptr && header != nullptr && header->idFrom == kSiteAnswersList &&
          header->code == LVN_ITEMCHANGED) {
        followSelection(**held);
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (held == nullptr) return FALSE;
      if (LOWORD(wParam) == kSiteAnswersReset && HIWORD(wParam) == BN_CLICKED) {
        reset(*held);
        return TRUE;
      }
      // Comes from the Close button and also from Escape.
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_DPICHANGED:
      // The system scales the controls after this returns; the columns then follow.
      PostMessageW(dialog, kFitColumns, 0, 0);
      return FALSE;
    case kFitColumns:
      fitColumns(GetDlgItem(dialog, kSiteAnswersList));
      return TRUE;
    case WM_DESTROY:
      // From here on, completions see that there is no window left to change.
      if (held != nullptr) (*held)->dialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void showSiteAnswers(HWND owner, std::shared_ptr<ProfileAnswers> answers) {
  if (!answers) return;
  // Registers the list view's class; without it the system could not create the dialog's list.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  // Stacked from the top in dialog units: the list at 34, the note at 161, the buttons at 188, and
  // a total height of 209.
  const short listAt = kMargin + kNoteHeight + kMargin;
  const short noteAt = listAt + kListHeight + kMargin;
  const short buttonsAt = noteAt + kNoteHeight + kMargin;
  const short height = buttonsAt + kLine + kMargin;
  DialogTemplate dialog(L"Site Answers", kWidth, height, 5);
  dialog.add(DialogTemplate::kStatic, -1, SS_LEFT, kMargin, kMargin, kWidth - 2 * kMargin,
             kNoteHeight,
             L"What you answered to each site. Reset an answer, and the site is asked again the "
             L"next time it wants to.");
  // Single selection is what lets selectedRow stop at the first hit, and the selection stays
  // visible when the keyboard moves on to Reset.
  dialog.add(
      WC_LISTVIEWW, kSiteAnswersList,
      WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
      kMargin, listAt, kWidth - 2 * kMargin, kListHeight, L"");
  dialog.add(DialogTemplate::kStatic, kSiteAnswersNote, SS_LEFT, kMargin, noteAt,
             kWidth - 2 * kMargin, kNoteHeight, L"");
  dialog.add(DialogTemplate::kButton, kSiteAnswersReset, BS_PUSHBUTTON | WS_TABSTOP, kMargin,
             buttonsAt, kButtonWidth, kLine, L"&Reset");
  dialog.add(DialogTemplate::kButton, IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP,
             kWidth - kMargin - kButtonWidth, buttonsAt, kButtonWidth, kLine, L"Close");
  auto shown = std::make_shared<Shown>();
  shown->answers = std::move(answers);
  // Blocks until the dialog ends, so the address of the local pointer stays valid for the dialog
  // procedure.
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner, &procedure,
                          reinterpret_cast<LPARAM>(&shown));
  // The system could not show it (its owner may have gone meanwhile, which needs no word): the
  // person is told so rather than left with nothing.
  if (!shown->opened && IsWindow(owner)) {
    MessageBoxW(owner, L"The site answers could not be shown.", L"Site Answers",
                MB_OK | MB_ICONERROR);
  }
  shown->dialog = nullptr;
}

}  // namespace orvex::host::win
