#pragma once

#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/win/bar_window.h"
#include "host/window/away_from_service.h"

namespace orvex::host::win {

// What the site bar's buttons ask of its window, on the thread that runs the event loop.
struct SiteBarEvents {
  // Hand the shown page's address to the system's browser.
  std::function<void()> openInBrowser;
  // Load the service's address.
  std::function<void()> backToService;
  // Shown or hidden: the page's part of the window changed.
  std::function<void()> toggled;
};

// The slim bar across the top of the main window while its page is not the service's: where the
// page really is, "Not secure" for plain http, and the ways out (see
// host/window/away_from_service.h).
class SiteBar {
 public:
  static std::expected<std::unique_ptr<SiteBar>, std::string> create(HWND parent,
                                                                     const std::string& serviceName,
                                                                     SiteBarEvents events);
  SiteBar(const SiteBar&) = delete;
  SiteBar& operator=(const SiteBar&) = delete;

  // Shown with what `away` says, or hidden for none.
  void follow(const std::optional<AwayFromService>& away);
  bool isShown() const;
  // Physical pixels at the window's scale; 0 while hidden.
  int height() const;
  // Across the top of the window's client area, `width` physical pixels wide.
  void place(int width);

  HWND handle() const { return window_.handle(); }
  HWND where() const { return where_; }
  HWND notSecure() const { return notSecure_; }
  HWND openButton() const { return open_; }
  HWND backButton() const { return back_; }

 private:
  explicit SiteBar(SiteBarEvents events);
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  SiteBarEvents events_;
  HWND where_ = nullptr;
  HWND notSecure_ = nullptr;
  HWND open_ = nullptr;
  HWND back_ = nullptr;
  // Last, so that it goes first: no message of its window finds the rest gone.
  BarWindow window_;
};

}  // namespace orvex::host::win
