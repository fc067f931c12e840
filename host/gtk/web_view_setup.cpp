#include "host/gtk/web_view_setup.h"

#include <glib/gstdio.h>

#include <string>

#include "host/gtk/page_zoom.h"

namespace orvex::host::gtk {

std::optional<std::string> profileFolder(std::string_view appIdentifier) {
  const gchar* base = g_get_user_data_dir();
  if (base == nullptr || *base == '\0') return std::nullopt;
  std::string folder = std::string(base) + "/" + std::string(appIdentifier);
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return std::nullopt;
  return folder;
}

GObjectPtr<WebKitWebContext> createWebContext(const std::optional<std::string>& profile) {
  if (!profile) return GObjectPtr<WebKitWebContext>(webkit_web_context_new());
  std::string cache = *profile + "/cache";
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", profile->c_str(), "base-cache-directory", cache.c_str(), nullptr));
  // Without a storage file cookies live in memory only and every start would log the user out.
  std::string cookies = *profile + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(data.get()), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return GObjectPtr<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(data.get()));
}

GObjectPtr<WebKitUserContentManager> createScriptList(const std::vector<std::string>& scripts) {
  GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  for (const std::string& source : scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager.get(), script);
    webkit_user_script_unref(script);
  }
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
