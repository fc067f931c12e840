#include <windows.h>

#include <string>

#include "shell/fatal_notice.h"

namespace orvex {
namespace {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
  return out;
}

}  // namespace

bool hasErrorStream() {
  HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  return stream != nullptr && stream != INVALID_HANDLE_VALUE;
}

void showFatalNotice(std::string_view message) {
  if (hasErrorStream()) return;
  MessageBoxW(nullptr, widen(message).c_str(), L"Orvex",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
}

}  // namespace orvex
