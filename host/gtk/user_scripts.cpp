/*
 * Wraps a source text as a user script for the document start in all frames and adds it to a
 * content manager.
 */
#include "host/gtk/user_scripts.h"

#include <string>

namespace orvex::host::gtk {

void addStartScript(WebKitUserContentManager* scripts, std::string_view source, const char* world) {
  // A string_view need not end in a null, which the C calls expect.
  const std::string text(source);
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
  constexpr auto start = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script =
      world != nullptr
          ? webkit_user_script_new_for_world(text.c_str(), frames, start, world, nullptr, nullptr)
          : webkit_user_script_new(text.c_str(), frames, start, nullptr, nullptr);
  webkit_user_content_manager_add_script(scripts, script);
  // The manager holds its own reference.
  webkit_user_script_unref(script);
}

}  // namespace orvex::host::gtk
