#include "host/gtk/spelling_words.h"

#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/files/atomic_file.h"
#include "host/gtk/web_view_setup.h"

namespace orvex::host::gtk {
namespace {

// The checker's files grow by a word each time the person has it learn or ignore one; a file
// past this was not made that way (a damaged disk, another program).
constexpr std::uintmax_t kMaxWordsFileBytes = std::uintmax_t{1} << 20;
constexpr std::string_view kSetAsideTag = "set-aside";

constexpr const char* kFolderVariable = "ENCHANT_CONFIG_DIR";

}  // namespace

void setAsideUnfitSpellingFiles() {
  const char* folder = g_getenv(kFolderVariable);
  if (folder == nullptr) return;
  std::error_code error;
  std::vector<std::filesystem::path> unfit;
  // No folder yet: nothing to look at. Ranged for would throw on a failing step.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::filesystem::path extension = entry->path().extension();
    if (extension != ".dic" && extension != ".exc") continue;
    std::error_code unknown;
    const bool fits = entry->is_regular_file(unknown) &&
                      entry->file_size(unknown) <= kMaxWordsFileBytes && !unknown;
    if (!fits) unfit.push_back(entry->path());
  }
  // One that cannot be moved stays where it is: the checker's own reading is all there is then.
  for (const std::filesystem::path& file : unfit) (void)moveAside(file, kSetAsideTag);
}

std::string spellingWordsFolder(std::string_view profile) {
  return std::string(profile) + "/spelling";
}

void keepSpellingWordsInProfile(std::string_view appIdentifier) {
  // Only named here: a start that hands over to the running instance leaves the profile alone,
  // and the checker makes the folder when it first writes there.
  const auto profile = profileFolderPath(appIdentifier);
  if (!profile) return;
  const std::string folder = spellingWordsFolder(*profile);
  // The engine checks spelling in this process through the enchant library, which keeps the
  // learned words of a language in "<folder>/<language>.dic" and reads the folder from this
  // variable each time it loads a dictionary; without it the words land in the user's
  // configuration folder, outside the profile. The dictionaries are loaded only later, at the
  // first caret in an editable field.
  setenv(kFolderVariable, folder.c_str(), 1);
}

}  // namespace orvex::host::gtk
