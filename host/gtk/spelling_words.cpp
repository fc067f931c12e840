#include "host/gtk/spelling_words.h"

#include <cstdlib>

#include "host/gtk/web_view_setup.h"

namespace orvex::host::gtk {

std::string spellingWordsFolder(std::string_view profile) {
  return std::string(profile) + "/spelling";
}

void keepSpellingWordsInProfile(std::string_view appIdentifier) {
  const auto profile = profileFolder(appIdentifier);
  if (!profile) return;
  // The engine checks spelling in this process through the enchant library, which keeps the
  // learned words of a language in "<folder>/<language>.dic" and reads the folder from this
  // variable each time it loads a dictionary; without it the words land in the user's
  // configuration folder, outside the profile. The dictionaries are loaded only later, at the
  // first caret in an editable field.
  setenv("ENCHANT_CONFIG_DIR", spellingWordsFolder(*profile).c_str(), 1);
}

}  // namespace orvex::host::gtk
