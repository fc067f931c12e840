/*
 * Names a dialog's speaker: ambiguous callers read like unannounced ones, and with no page origin
 * every announced caller counts as embedded.
 */
#include "host/guards/dialog_speaker.h"

namespace orvex::host {

std::string dialogSpeaker(std::string_view pageOrigin, const AskingOrigin& caller) {
  if (caller.certainty != AskingOrigin::Certainty::Announced) return "A page in this window";
  if (!pageOrigin.empty() && caller.origin == pageOrigin) return std::string(pageOrigin);
  return "An embedded page at " + caller.origin;
}

}  // namespace orvex::host
