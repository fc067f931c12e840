#include "host/win/load_progress.h"

#include <commctrl.h>

#include "host/win/dpi.h"

namespace orvex::host::win {
namespace {

constexpr UINT_PTR kSubclass = 1;
constexpr UINT_PTR kShowTimer = 1;
// As on the other system: loads quicker than this show nothing.
constexpr UINT kShowAfterMs = 250;
constexpr int kHeight = 3;  // logical pixels
constexpr UINT kStepMs = 30;

}  // namespace

std::expected<std::unique_ptr<LoadProgress>, std::string> LoadProgress::create(HWND parent) {
  const INITCOMMONCONTROLSEX classes{.dwSize = sizeof(INITCOMMONCONTROLSEX),
                                     .dwICC = ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
  std::unique_ptr<LoadProgress> self(new LoadProgress());
  // The engine cannot say how far a load has got, so the strip moves without a measure.
  self->strip_ = CreateWindowExW(0, PROGRESS_CLASSW, L"Loading", WS_CHILD | PBS_MARQUEE, 0, 0, 0, 0,
                                 parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (self->strip_ == nullptr ||
      !SetWindowSubclass(self->strip_, &LoadProgress::procedure, kSubclass,
                         reinterpret_cast<DWORD_PTR>(self.get()))) {
    if (self->strip_ != nullptr) DestroyWindow(self->strip_);
    return std::unexpected("the load progress strip could not be created");
  }
  return self;
}

LoadProgress::~LoadProgress() {
  // The strip may have gone with its parent already (WM_NCDESTROY forgets it).
  if (strip_ == nullptr) return;
  RemoveWindowSubclass(strip_, &LoadProgress::procedure, kSubclass);
  DestroyWindow(strip_);
}

void LoadProgress::started() {
  if (loading_) return;
  loading_ = true;
  SetTimer(strip_, kShowTimer, kShowAfterMs, nullptr);
}

void LoadProgress::finished() {
  loading_ = false;
  if (strip_ == nullptr) return;
  KillTimer(strip_, kShowTimer);
  SendMessageW(strip_, PBM_SETMARQUEE, FALSE, 0);
  ShowWindow(strip_, SW_HIDE);
}

bool LoadProgress::isShown() const { return strip_ != nullptr && IsWindowVisible(strip_) != FALSE; }

void LoadProgress::place(int width, int top) {
  if (strip_ == nullptr) return;
  // Above the page's own windows, which are its siblings.
  SetWindowPos(strip_, HWND_TOP, 0, top, width, scaled(kHeight, windowDpi(strip_)), SWP_NOACTIVATE);
}

void LoadProgress::show() {
  KillTimer(strip_, kShowTimer);
  if (!loading_) return;
  SendMessageW(strip_, PBM_SETMARQUEE, TRUE, kStepMs);
  SetWindowPos(strip_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(strip_, SW_SHOWNA);
}

LRESULT CALLBACK LoadProgress::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self) {
  auto* progress = reinterpret_cast<LoadProgress*>(self);
  if (message == WM_TIMER && wParam == kShowTimer) {
    progress->show();
    return 0;
  }
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, &LoadProgress::procedure, kSubclass);
    progress->strip_ = nullptr;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace orvex::host::win
