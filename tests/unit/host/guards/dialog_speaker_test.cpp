#include "host/guards/dialog_speaker.h"

#include <gtest/gtest.h>

namespace orvex::host {
namespace {

using Certainty = AskingOrigin::Certainty;

TEST(DialogSpeaker, NamesThePageOnlyForItsOwnFrames) {
  const struct {
    const char* page;
    AskingOrigin caller;
    const char* speaker;
  } cases[] = {
      {"https://orvex.cloud", {Certainty::Announced, "https://orvex.cloud"}, "https://orvex.cloud"},
      {"https://orvex.cloud",
       {Certainty::Announced, "https://ads.example"},
       "An embedded page at https://ads.example"},
      // A frame inside a page that has no origin of its own to be named by.
      {"",
       {Certainty::Announced, "https://ads.example"},
       "An embedded page at https://ads.example"},
      // A call that went round the announcement could be any frame's.
      {"https://orvex.cloud", {Certainty::Unannounced, ""}, "A page in this window"},
      {"https://orvex.cloud", {Certainty::Ambiguous, ""}, "A page in this window"},
      {"", {Certainty::Unannounced, ""}, "A page in this window"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialogSpeaker(c.page, c.caller), c.speaker) << c.page << " " << c.caller.origin;
  }
}

}  // namespace
}  // namespace orvex::host
