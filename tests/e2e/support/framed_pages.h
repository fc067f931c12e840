#pragma once

#include <string>

#include "tests/e2e/support/loopback_server.h"

namespace orvex::testing {

// A page at 127.0.0.1 with a frame of another origin (localhost, the same server): the page
// keeps the last message a frame posted in `window.answer`. `frameAttributes` go onto the
// iframe (an `allow` list, say).
struct FramedPages {
  FramedPages(const std::string& framePage, const std::string& frameAttributes = {}) {
    server.serve("/", {"text/html",
                       "<!doctype html><title>frames</title><script>"
                       "window.answer = null;"
                       "addEventListener('message', (e) => { window.answer = e.data; });"
                       "</script><iframe src=\"" +
                           frame + "/frame\" " + frameAttributes + "></iframe>"});
    server.serve("/frame", {"text/html", framePage});
  }

  LoopbackServer server;
  std::string page = "http://127.0.0.1:" + std::to_string(server.port());
  std::string frame = "http://localhost:" + std::to_string(server.port());
};

}  // namespace orvex::testing
