/*
 * Shows where a page is in a bar of two labels and two buttons, and reports clicks and changes of
 * visibility through callbacks. create builds the parts, follow sets their state and shows or
 * hides the bar, place lays them out at the current scale, and procedure turns clicks into events.
 * Whether the bar is shown is kept nowhere but in the window itself, which isShown asks each time.
 */
#include "host/win/site_bar.h"

#include <algorithm>

#include "host/win/dpi.h"
#include "host/win/text.h"

namespace orvex::host::win {
namespace {

// Logical pixels of the bar's layout.
constexpr int kHeight = 30;
constexpr int kMargin = 4;
constexpr int kNotSecureWidth = 90;
constexpr int kOpenWidth = 130;
constexpr int kBackWidth = 170;

constexpr BarWindow::Kind kBar{.className = L"OrvexSiteBar",
                               .title = L"Site",
                               .background = COLOR_INFOBK,
                               .fontHeight = 14,
                               .name = "site bar"};

}  // namespace

SiteBar::SiteBar(SiteBarEvents events) : events_(std::move(events)), window_(kBar) {}

std::expected<std::unique_ptr<SiteBar>, std::string> SiteBar::create(HWND parent,
                                                                     const std::string& serviceName,
                                                                     SiteBarEvents events) {
  // On the heap before the window exists, because the window is given this address and it must not
  // move when the pointer is returned.
  std::unique_ptr<SiteBar> self(new SiteBar(std::move(events)));
  BarWindow& bar = self->window_;
  if (auto made = bar.create(parent, &SiteBar::procedure, self.get()); !made) {
    return std::unexpected(made.error());
  }
  // The origin can be long: it is cut with an ellipsis rather than pushing the buttons away.
  self->where_ =
      bar.addPart(L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE | SS_PATHELLIPSIS | SS_NOPREFIX);
  self->notSecure_ = bar.addPart(L"STATIC", L"Not secure", SS_LEFT | SS_CENTERIMAGE);
  self->open_ = bar.addPart(L"BUTTON", L"Open in browser", BS_PUSHBUTTON | WS_TABSTOP);
  self->back_ =
      bar.addPart(L"BUTTON", widen("Back to " + serviceName).c_str(), BS_PUSHBUTTON | WS_TABSTOP);
  if (self->where_ == nullptr || self->notSecure_ == nullptr || self->open_ == nullptr ||
      self->back_ == nullptr) {
    return std::unexpected(bar.notCreated());
  }
  bar.followScale();
  return self;
}

void SiteBar::follow(const std::optional<AwayFromService>& away) {
  // Taken before anything changes, so that toggled runs only when the visibility flips, not when
  // just the texts do.
  const bool wasShown = isShown();
  if (!away) {
    ShowWindow(window_.handle(), SW_HIDE);
  } else {
    SetWindowTextW(where_, widen(away->where).c_str());
    // SW_SHOWNA shows without activating, so the focus stays where it is. A hidden part keeps its
    // place in the row.
    ShowWindow(notSecure_, away->notSecure ? SW_SHOWNA : SW_HIDE);
    ShowWindow(open_, away->openableInBrowser ? SW_SHOWNA : SW_HIDE);
    ShowWindow(window_.handle(), SW_SHOWNA);
  }
  if (wasShown != isShown() && events_.toggled) events_.toggled();
}

bool SiteBar::isShown() const { return IsWindowVisible(window_.handle()) != FALSE; }

int SiteBar::height() const { return isShown() ? scaled(kHeight, window_.dpi()) : 0; }

void SiteBar::place(int width) {
  window_.followScale();
  const unsigned dpi = window_.dpi();
  const int margin = scaled(kMargin, dpi);
  // Not height(), which is 0 while the bar is hidden: the layout is made in either state.
  const int height = scaled(kHeight, dpi);
  const int inner = height - 2 * margin;
  const int back = scaled(kBackWidth, dpi);
  const int open = scaled(kOpenWidth, dpi);
  const int notSecure = scaled(kNotSecureWidth, dpi);
  SetWindowPos(window_.handle(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // The parts are placed from the right edge inwards. At a scale of 1 and a width of 800, the back
  // button starts at 626 and the open button at 492.
  int right = width - margin - back;
  SetWindowPos(back_, nullptr, right, margin, back, inner, SWP_NOZORDER | SWP_NOACTIVATE);
  right -= margin + open;
  SetWindowPos(open_, nullptr, right, margin, open, inner, SWP_NOZORDER | SWP_NOACTIVATE);
  // The origin takes what is left: 492 - 12 - 90 = 390 in that example, from 8 to 398, with "Not
  // secure" right after it up to 488. Below a width of 410 it would turn negative, hence the 0.
  const int whereWidth = std::max(0, right - 3 * margin - notSecure);
  SetWindowPos(where_, nullptr, 2 * margin, margin, whereWidth, inner,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(notSecure_, nullptr, 2 * margin + whereWidth, margin, notSecure, inner,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK SiteBar::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<SiteBar*>(BarWindow::ownerOf(window));
  // The last message a window gets: its handle is of no use afterwards.
  if (self != nullptr && message == WM_NCDESTROY) self->window_.forget();
  if (self != nullptr && message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    // For a control's notification lParam is the control's handle, so the buttons need no ids to
    // be told apart.
    const auto button = reinterpret_cast<HWND>(lParam);
    if (button == self->open_ && self->events_.openInBrowser) self->events_.openInBrowser();
    if (button == self->back_ && self->events_.backToService) self->events_.backToService();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace orvex::host::win
