/*
 * Turns on spell checking for a web context in the languages of the user's locale, either directly
 * or on the first message from a script put into a view's pages. That message reaches onEditing,
 * which marks the context and calls checkSpelling; this sets unfit files aside, then hands the
 * engine the list from spellingLanguages. A separate script serves the spelling entries of the
 * menu.
 */
#include "host/gtk/spelling.h"

#include <algorithm>

#include "host/core/page_scripts.h"
#include "host/gtk/spelling_words.h"
#include "host/gtk/user_scripts.h"

namespace orvex::embedded {
// Generated from host/gtk/scripts/spelling_wake.js at build time.
std::string_view gtk_spelling_wake_script();
// Generated from host/gtk/scripts/spelling_word.js at build time.
std::string_view gtk_spelling_word_script();
}  // namespace orvex::embedded

namespace orvex::host::gtk {
namespace {

constexpr const char* kWakeChannel = "orvexSpelling";
constexpr const char* kCheckingKey = "orvex-spelling-checked";

void onEditing(WebKitUserContentManager*, JSCValue*, gpointer data) {
  auto* context = static_cast<WebKitWebContext*>(data);
  // The mark sits on the context, so views that share it turn checking on once between them,
  // however many messages arrive.
  if (g_object_get_data(G_OBJECT(context), kCheckingKey) != nullptr) return;
  g_object_set_data(G_OBJECT(context), kCheckingKey, GINT_TO_POINTER(1));
  checkSpelling(context);
}

}  // namespace

std::vector<std::string> spellingLanguages() {
  std::vector<std::string> languages;
  // For de_CH.UTF-8 GLib gives de_CH.UTF-8, de_CH, de.UTF-8, de and C; what stays is de_CH, then
  // de, the more specific first.
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
    const std::string language = *name;
    if (language == "C" || language == "POSIX" ||
        language.find_first_of(".@") != std::string::npos ||
        std::ranges::find(languages, language) != languages.end()) {
      continue;
    }
    languages.push_back(language);
  }
  return languages;
}

void checkSpelling(WebKitWebContext* context) {
  setAsideUnfitSpellingFiles();
  const std::vector<std::string> languages = spellingLanguages();
  std::vector<const gchar*> names;
  names.reserve(languages.size() + 1);
  // These pointers borrow from `languages`, which must outlive the call below; the null ends the
  // array.
  for (const std::string& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  // Languages without a dictionary are left out by the engine itself.
  webkit_web_context_set_spell_checking_languages(context, names.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

void checkSpellingWhenEditing(WebKitWebView* view) {
  WebKitUserContentManager* scripts = webkit_web_view_get_user_content_manager(view);
  // Handler and script must use the same world, or the script would not find the channel.
  webkit_user_content_manager_register_script_message_handler_in_world(scripts, kWakeChannel,
                                                                       kBridgeWorld);
  const std::string signal = std::string("script-message-received::") + kWakeChannel;
  g_signal_connect(scripts, signal.c_str(), G_CALLBACK(onEditing),
                   webkit_web_view_get_context(view));
  addStartScript(scripts, embedded::gtk_spelling_wake_script(), kBridgeWorld);
}

void selectTheWordForSpellingMenus(WebKitWebView* view) {
  addStartScript(webkit_web_view_get_user_content_manager(view),
                 embedded::gtk_spelling_word_script(), kBridgeWorld);
}

}  // namespace orvex::host::gtk
