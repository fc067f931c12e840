/*
 * Writes a dialog template word by word in the order the dialog manager reads it: the constructor
 * lays down the header, and each add appends one control through startItem. The fields have no
 * names in the buffer, so the order of the appends is the format itself.
 */
#include "host/win/dialog_template.h"

namespace orvex::host::win {

DialogTemplate::DialogTemplate(const std::wstring& title, short width, short height,
                               WORD controls) {
  appendDword(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU |
              WS_VISIBLE);
  appendDword(0);
  words_.push_back(controls);
  for (short value : {short{0}, short{0}, width, height})
    words_.push_back(static_cast<WORD>(value));
  words_.push_back(0);  // no menu
  words_.push_back(0);  // the system's dialog class
  appendText(title);
  // DS_SETFONT makes the point size and typeface required here, right after the title.
  words_.push_back(9);
  appendText(L"MS Shell Dlg");
}

void DialogTemplate::startItem(int id, DWORD style, short x, short y, short cx, short cy) {
  // With the title "About" the header takes 31 words, so one zero is added and the first control
  // starts at word 32.
  if (words_.size() % 2 != 0) words_.push_back(0);  // DWORD-aligned
  appendDword(WS_CHILD | WS_VISIBLE | style);
  appendDword(0);
  for (short value : {x, y, cx, cy}) words_.push_back(static_cast<WORD>(value));
  words_.push_back(static_cast<WORD>(id));
}

void DialogTemplate::add(WORD type, int id, DWORD style, short x, short y, short cx, short cy,
                         const std::wstring& text) {
  startItem(id, style, x, y, cx, cy);
  // 0xFFFF says that a class atom follows instead of a class name.
  words_.push_back(0xFFFF);
  words_.push_back(type);
  appendText(text);
  words_.push_back(0);  // no creation data
}

void DialogTemplate::add(const std::wstring& className, int id, DWORD style, short x, short y,
                         short cx, short cy, const std::wstring& text) {
  startItem(id, style, x, y, cx, cy);
  appendText(className);
  appendText(text);
  words_.push_back(0);  // no creation data
}

void DialogTemplate::appendDword(DWORD value) {
  // Low word first, as a DWORD lies in memory on Windows.
  words_.push_back(LOWORD(value));
  words_.push_back(HIWORD(value));
}

void DialogTemplate::appendText(const std::wstring& text) {
  words_.insert(words_.end(), text.begin(), text.end());
  // The terminating zero is written for empty text too, so the next field is found.
  words_.push_back(0);
}

}  // namespace orvex::host::win
