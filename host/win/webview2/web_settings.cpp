#include "host/win/webview2/web_settings.h"

#include "host/win/com_object.h"
#include "host/win/text.h"

namespace orvex::host::win {

void applySettings(ICoreWebView2Settings* target, const WindowSettings& settings,
                   const ShellWebOptions& shell) {
  auto base = Ref<ICoreWebView2Settings>::share(target);
  base->put_IsStatusBarEnabled(FALSE);
  // The engine's zoom is the only way the window learns of Ctrl+wheel, which goes to the engine's
  // own window; its zoom keys never reach it, as the window's keys take them first.
  base->put_IsZoomControlEnabled(TRUE);
  base->put_AreDevToolsEnabled(settings.devtools.value_or(false));
  base->put_IsScriptEnabled(!settings.javascriptDisabled);
  base->put_AreDefaultContextMenusEnabled(shell.defaultContextMenus);
  if (settings.userAgent) {
    if (auto s = base.query<ICoreWebView2Settings2>(IID_ICoreWebView2Settings2)) {
      s->put_UserAgent(widen(*settings.userAgent).c_str());
    }
  }
  if (!shell.browserAcceleratorKeys) {
    if (auto s = base.query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3)) {
      s->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    }
  }
  if (auto s = base.query<ICoreWebView2Settings4>(IID_ICoreWebView2Settings4)) {
    s->put_IsGeneralAutofillEnabled(settings.generalAutofillEnabled);
  }
  if (auto s = base.query<ICoreWebView2Settings5>(IID_ICoreWebView2Settings5)) {
    s->put_IsPinchZoomEnabled(settings.zoomHotkeysEnabled);
  }
  if (auto s = base.query<ICoreWebView2Settings6>(IID_ICoreWebView2Settings6)) {
    s->put_IsSwipeNavigationEnabled(FALSE);
  }
  // A page's title-bar regions: off until a navigation to a page that may have them
  // (title_bar_regions.h).
  if (auto s = base.query<ICoreWebView2Settings9>(IID_ICoreWebView2Settings9)) {
    s->put_IsNonClientRegionSupportEnabled(FALSE);
  }
}

}  // namespace orvex::host::win
