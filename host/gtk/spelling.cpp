#include "host/gtk/spelling.h"

#include <algorithm>

namespace orvex::host {

std::vector<std::string> spellingLanguages() {
  std::vector<std::string> languages;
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
  const std::vector<std::string> languages = spellingLanguages();
  std::vector<const gchar*> names;
  names.reserve(languages.size() + 1);
  for (const std::string& language : languages) names.push_back(language.c_str());
  names.push_back(nullptr);
  // Languages without a dictionary are left out by the engine itself.
  webkit_web_context_set_spell_checking_languages(context, names.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace orvex::host
