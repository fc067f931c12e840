#include "host/gtk/spelling_words.h"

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

// The checker reads its files whole, and blocks on one that is not a file (a pipe), on the
// window's thread: what it could not read in a moment is set aside for the person instead, and
// the checker starts afresh.
void setAsideWhatIsNoWordsFile(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> unfit;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::filesystem::path extension = entry.path().extension();
    if (extension != ".dic" && extension != ".exc") continue;
    const bool fits = entry.is_regular_file(error) && entry.file_size(error) <= kMaxWordsFileBytes;
    if (!fits) unfit.push_back(entry.path());
  }
  // One that cannot be moved stays where it is: the checker's own reading is all there is then.
  for (const std::filesystem::path& file : unfit) (void)moveAside(file, kSetAsideTag);
}

}  // namespace

std::string spellingWordsFolder(std::string_view profile) {
  return std::string(profile) + "/spelling";
}

void keepSpellingWordsInProfile(std::string_view appIdentifier) {
  const auto profile = profileFolder(appIdentifier);
  if (!profile) return;
  const std::string folder = spellingWordsFolder(*profile);
  setAsideWhatIsNoWordsFile(folder);
  // The engine checks spelling in this process through the enchant library, which keeps the
  // learned words of a language in "<folder>/<language>.dic" and reads the folder from this
  // variable each time it loads a dictionary; without it the words land in the user's
  // configuration folder, outside the profile. The dictionaries are loaded only later, at the
  // first caret in an editable field.
  setenv("ENCHANT_CONFIG_DIR", folder.c_str(), 1);
}

}  // namespace orvex::host::gtk
