#include "host/gtk/spelling_words.h"
#include "shell/app_context.h"
#include "shell/run.h"

// Arguments are deliberately not read: the program has no options.
int main() {
  // First, before anything of ours starts a thread: it sets the environment. The only other
  // thread by then is the engine's memory scavenger, which its library starts as it is loaded.
  orvex::host::gtk::keepSpellingWordsInProfile(orvex::kAppIdentifier);
  orvex::run();
  return 0;
}
