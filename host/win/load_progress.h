#pragma once

#include <windows.h>

#include <expected>
#include <memory>
#include <string>

namespace orvex::host::win {

// A thin moving strip along the top of the page while the page loads: the window has no address
// bar or spinner that would say so. It shows only once a load has taken a moment, so that quick
// loads do not flicker, and it lies over the page rather than pushing it down.
class LoadProgress {
 public:
  static std::expected<std::unique_ptr<LoadProgress>, std::string> create(HWND parent);
  LoadProgress(const LoadProgress&) = delete;
  LoadProgress& operator=(const LoadProgress&) = delete;
  ~LoadProgress();

  // A top-level document began to load; again while loading changes nothing.
  void started();
  // The load ended, whichever way.
  void finished();
  bool isShown() const;
  // Across the page's top edge, `top` physical pixels down the client area, `width` wide.
  void place(int width, int top);

  HWND handle() const { return strip_; }

 private:
  LoadProgress() = default;
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR self);
  void show();

  HWND strip_ = nullptr;
  bool loading_ = false;
};

}  // namespace orvex::host::win
