#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace orvex {

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class ScrollBarStyle { Default, FluentOverlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };
enum class PreventOverflow { Enabled };

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Backdrop effects are not used by this program; the record only keeps the key explicit.
struct WindowEffects {};

// One window definition. Every key is stored, also those that only other systems read, so the
// definition is complete wherever it is shown or compared.
struct WindowSettings {
  std::string label;
  bool create = true;
  std::string url;
  std::optional<std::string> userAgent;
  bool dragDropEnabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> minWidth;
  std::optional<double> minHeight;
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
  std::optional<PreventOverflow> preventOverflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnBottom = false;
  bool alwaysOnTop = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<std::string> windowClassname;
  std::optional<Theme> theme;
  TitleBarStyle titleBarStyle = TitleBarStyle::Visible;  // other systems only
  std::optional<LogicalPosition> trafficLightPosition;   // other systems only
  bool hiddenTitle = false;                              // other systems only
  bool acceptFirstMouse = false;                         // other systems only
  std::optional<std::string> tabbingIdentifier;          // other systems only
  std::optional<std::string> additionalBrowserArgs;
  bool shadow = true;
  std::optional<WindowEffects> windowEffects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxyUrl;
  bool zoomHotkeysEnabled = false;
  bool browserExtensionsEnabled = false;
  bool useHttpsScheme = false;  // not on Windows, whose local origin is always http
  std::optional<bool> devtools;
  std::optional<Color> backgroundColor;
  std::optional<BackgroundThrottling> backgroundThrottling;  // other systems only
  bool javascriptDisabled = false;
  bool allowLinkPreview = true;            // other systems only
  bool disableInputAccessoryView = false;  // other systems only
  std::optional<std::string> dataDirectory;
  std::optional<std::array<std::uint8_t, 16>> dataStoreIdentifier;  // other systems only
  ScrollBarStyle scrollBarStyle = ScrollBarStyle::Default;
  std::optional<std::string> activityName;                // other systems only
  std::optional<std::string> createdByActivityName;       // other systems only
  std::optional<std::string> requestedBySceneIdentifier;  // other systems only
  bool generalAutofillEnabled = true;
};

}  // namespace orvex
