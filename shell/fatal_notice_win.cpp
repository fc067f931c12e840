#include <windows.h>

#include "host/win/text.h"
#include "shell/fatal_notice.h"

namespace orvex {

bool hasErrorStream() {
  HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  // Null means the process has no such handle; the other value reports a failed query.
  return stream != nullptr && stream != INVALID_HANDLE_VALUE;
}

void showFatalNotice(std::string_view message) {
  if (hasErrorStream()) return;
  MessageBoxW(nullptr, host::win::widen(fatalNoticeText(message)).c_str(), L"Orvex",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
}

}  // namespace orvex
