#include "host/gtk/web_view_setup.h"

#include <glib/gstdio.h>

#include <cstdio>
#include <string>

#include "host/gtk/page_zoom.h"
#include "host/gtk/user_scripts.h"

namespace orvex::host::gtk {

std::optional<std::string> profileFolderPath(std::string_view appIdentifier) {
  const gchar* base = g_get_user_data_dir();
  if (base == nullptr || *base == '\0') return std::nullopt;
  return std::string(base) + "/" + std::string(appIdentifier);
}

std::optional<std::string> profileFolder(std::string_view appIdentifier) {
  auto folder = profileFolderPath(appIdentifier);
  if (!folder || g_mkdir_with_parents(folder->c_str(), 0700) != 0) return std::nullopt;
  return folder;
}

GObjectPtr<WebKitWebContext> createWebContext(const std::optional<std::string>& profile,
                                              const std::expected<void, std::string>& sandbox) {
  GObjectPtr<WebKitWebContext> context;
  if (profile) {
    std::string cache = *profile + "/cache";
    GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", profile->c_str(), "base-cache-directory", cache.c_str(), nullptr));
    // Without a storage file cookies live in memory only and every start would log the user out.
    std::string cookies = *profile + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    context.reset(webkit_web_context_new_with_website_data_manager(data.get()));
  } else {
    context.reset(webkit_web_context_new());
  }
  // Nothing is added to what the engine binds into the sandbox by itself (its libraries, fonts,
  // the display, the profile's media keys). Cookies, storage and downloads are the network
  // process's, which the engine does not confine: a web process taken over by a page is to find
  // neither the person's session in the profile nor the files in the download folder.
  if (sandbox) {
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  } else {
    std::fprintf(stderr, "orvex: the web engine runs without its sandbox: %s\n",
                 sandbox.error().c_str());
  }
  return context;
}

GObjectPtr<WebKitUserContentManager> createScriptList(const std::vector<std::string>& scripts) {
  GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  for (const std::string& source : scripts) addStartScript(manager.get(), source);
  return manager;
}

WebKitWebView* createWebView(WebKitWebContext* context, WebKitUserContentManager* scripts,
                             const WindowSettings& settings) {
  WebKitSettings* webSettings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(webSettings, settings.devtools.value_or(false));
  webkit_settings_set_enable_javascript(webSettings, !settings.javascriptDisabled);
  webkit_settings_set_enable_back_forward_navigation_gestures(webSettings, false);
  if (settings.userAgent) webkit_settings_set_user_agent(webSettings, settings.userAgent->c_str());

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", scripts, "settings",
                                            webSettings, nullptr));
  g_object_unref(webSettings);
  holdPageZoom(view);
  return view;
}

}  // namespace orvex::host::gtk
