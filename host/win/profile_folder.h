#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvex::host::win {

// The web view's user data folder: the user's LocalAppData folder plus the application
// identifier as one folder name. None when LocalAppData cannot be determined; the web view
// component then uses its own default place.
std::optional<std::wstring> profileFolder(std::string_view appIdentifier);

}  // namespace orvex::host::win
