/*
 * Fills a global memory block with the text before it opens the clipboard, so that other programs
 * are kept out only for the swap itself; a step that fails after the block exists frees it again.
 */
#include "host/win/clipboard_text.h"

#include <cstring>

namespace orvex::host::win {
namespace {

constexpr char kNotCopied[] = "the text could not be put on the clipboard";

// Another program may hold the clipboard for a moment.
bool openClipboard(HWND owner) {
  // A clipboard that stays held costs the calling thread about 50 ms, five waits of 10 ms, before
  // this gives up.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

std::expected<void, std::string> putTextOnClipboard(HWND owner, std::wstring_view text) {
  // The view need not end in a zero but CF_UNICODETEXT must, hence one more character: three take
  // 8 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return std::unexpected(kNotCopied);
  if (void* into = GlobalLock(memory)) {
    std::memcpy(into, text.data(), text.size() * sizeof(wchar_t));
    static_cast<wchar_t*>(into)[text.size()] = L'\0';
    GlobalUnlock(memory);
  } else {
    GlobalFree(memory);
    return std::unexpected(kNotCopied);
  }
  if (!openClipboard(owner)) {
    GlobalFree(memory);
    return std::unexpected(kNotCopied);
  }
  // Once set, the memory is the system's.
  const bool set = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  // A refused block still belongs to us, so it is freed here.
  if (!set) {
    GlobalFree(memory);
    return std::unexpected(kNotCopied);
  }
  return {};
}

}  // namespace orvex::host::win
