#pragma once

#include <string>
#include <string_view>

#include "host/guards/asking_frames.h"

namespace orvex::host {

// Who a page's alert, confirm or prompt dialog says is speaking ("<who> says"). The engine does
// not say which frame showed a dialog; the frame that called announces itself (see
// AskingFrames), and:
// - a frame of the page's own origin is the page: its origin;
// - a frame of another origin is "An embedded page at <origin>";
// - a call no frame announced is "A page in this window": a frame that went round the
//   announcement (through the functions of a window the program's script never saw) must not
//   speak under the page's name.
// `pageOrigin`: the origin of the document the view committed; empty when it has none.
std::string dialogSpeaker(std::string_view pageOrigin, const AskingOrigin& caller);

}  // namespace orvex::host
