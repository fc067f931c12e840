/*
 * Reads one number from the current user's registry on each call and turns it into a colour
 * scheme: zero is dark, any other number light.
 */
#include "host/win/desktop_theme.h"

#include <windows.h>

namespace orvex::host::win {

ColorScheme desktopColorScheme() {
  DWORD light = 0;
  DWORD size = sizeof light;
  // The type flag makes the read fail for a value that is not a DWORD.
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  if (status != ERROR_SUCCESS) return ColorScheme::NoPreference;
  return light == 0 ? ColorScheme::Dark : ColorScheme::Light;
}

}  // namespace orvex::host::win
