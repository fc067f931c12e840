#pragma once

#include "host/builtin/window_system.h"

namespace orvex::host::win {

// Whether the user chose light or dark for applications, as Windows keeps it in the current
// user's personalisation settings (AppsUseLightTheme); no preference where the value is missing
// or of another kind, as on systems before the choice existed.
ColorScheme desktopColorScheme();

}  // namespace orvex::host::win
