#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orvex::host::win {

// A dialog template in memory, for the program's own small dialogs: the controls are the
// system's, no resource file is needed, and the dialog manager sizes everything in dialog units,
// which follow the font and so the window's scale.
class DialogTemplate {
 public:
  // The system's predefined control classes, by their atoms.
  static constexpr WORD kButton = 0x0080;
  static constexpr WORD kEdit = 0x0081;
  static constexpr WORD kStatic = 0x0082;

  // Sizes in dialog units; `controls` is how many add() calls follow.
  DialogTemplate(const std::wstring& title, short width, short height, WORD controls);

  void add(WORD type, int id, DWORD style, short x, short y, short cx, short cy,
           const std::wstring& text);
  // A control of a class named by text (a common control such as "SysListView32").
  void add(const std::wstring& className, int id, DWORD style, short x, short y, short cx, short cy,
           const std::wstring& text);

  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void startItem(int id, DWORD style, short x, short y, short cx, short cy);
  void appendDword(DWORD value);
  void appendText(const std::wstring& text);

  std::vector<WORD> words_;
};

}  // namespace orvex::host::win
