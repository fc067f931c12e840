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
// process and before any thread exists that could read the environment meanwhile. A file of the
// checker's there that is far larger than learning words makes, or no plain file at all, is
// first moved aside to "<file>.set-aside-<n>" for the person, unread.
void keepSpellingWordsInProfile(std::string_view appIdentifier);

}  // namespace orvex::host::gtk
