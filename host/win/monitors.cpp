/*
 * Lists the desktop's monitors by letting EnumDisplayMonitors call back for each one, with a
 * vector in the caller's frame passed through as LPARAM. The callback fills an entry with name,
 * bounds, work area and scale. The scale comes from the monitor's own DPI where the system can
 * tell it, else from the DPI of the whole screen.
 */
#include "host/win/monitors.h"

#include "host/win/text.h"

namespace orvex::host::win {
namespace {

constexpr double kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

PixelRect pixelRect(const RECT& r) {
  return {{r.left, r.top}, {r.right - r.left, r.bottom - r.top}};
}

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto& all = *reinterpret_cast<std::vector<MonitorFacts>*>(data);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  // A monitor that cannot be described is left out; TRUE still lets the enumeration go on to the
  // next.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  MonitorFacts facts;
  if (info.szDevice[0] != L'\0') facts.name = narrow(info.szDevice);
  facts.bounds = pixelRect(info.rcMonitor);
  facts.workArea = pixelRect(info.rcWork);
  facts.scale = monitorScale(monitor);
  facts.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  all.push_back(std::move(facts));
  return TRUE;
}

}  // namespace

std::vector<MonitorFacts> desktopMonitors() {
  std::vector<MonitorFacts> all;
  EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&all));
  return all;
}

double monitorScale(HMONITOR monitor) {
  // Per-monitor DPI came with Windows 8.1, in shcore.dll; looked up so that older systems start.
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  constexpr int kEffectiveDpi = 0;
  if (HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    auto fn = reinterpret_cast<GetDpiForMonitorFn>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    UINT x = 0, y = 0;
    const bool known = fn != nullptr && SUCCEEDED(fn(monitor, kEffectiveDpi, &x, &y)) && x != 0;
    FreeLibrary(shcore);
    // At 144 DPI this is 144 / 96 = 1.5.
    if (known) return x / kDefaultDpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  // Without a usable DPI the scale is 1.0, so the result is never zero.
  return dpi > 0 ? dpi / kDefaultDpi : 1.0;
}

}  // namespace orvex::host::win
