#pragma once

#include <string>
#include <string_view>

namespace orvex::host::gtk {

// Where the spelling checker keeps the words the person had it learn (and its own small files
// beside them), inside the profile folder `profile`.
std::string spellingWordsFolder(std::string_view profile);

// Has the spelling checker keep learned words in the profile folder named by `appIdentifier`,
// so that they hold after a restart and nothing of them is written outside the profile. The
// checker's library takes that folder from the environment alone: call once, at the start of the
// process and before any thread exists that could read the environment meanwhile.
void keepSpellingWordsInProfile(std::string_view appIdentifier);

// The checker reads its files whole on the window's thread, and blocks on one that is not a
// plain file (a pipe): one of its files in that folder that is far larger than learning words one
// at a time makes, or no plain file at all, is moved aside to "<file>.set-aside-<n>" for the
// person, unread, and the checker starts afresh. Call before the dictionaries are loaded.
void setAsideUnfitSpellingFiles();

}  // namespace orvex::host::gtk
