#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/json.h"

namespace orvex::host {

// Where the engine's own windows take file drops (WebView2 in a window), the page sees them
// first: a document-start script of the host reports each step of a drag of files as a short
// text, {"orvexDrag": "enter" | "over" | "leave" | "drop", "x": n, "y": n}, the position in
// physical pixels from the web view's top left corner. The dropped files come beside the text.
enum class PageDragStep { Enter, Over, Leave, Drop };

struct PageDrag {
  PageDragStep step = PageDragStep::Leave;
  int x = 0;
  int y = 0;

  friend bool operator==(const PageDrag&, const PageDrag&) = default;
};

// The longest report read, and the most files a drop hands on.
inline constexpr std::size_t kMaxPageDragBytes = 256;
inline constexpr std::size_t kMaxDroppedFiles = 1024;

// None for any text that is not such a report: longer than the bound, not JSON, another shape,
// an unknown step, or a position that is not a whole number within a million pixels.
std::optional<PageDrag> readPageDrag(std::string_view text);

// The host's drag event (host/core/drag_events.h) for a step, and its payload. The engine gives the
// page no paths before the drop, so an enter carries none.
const char* pageDragEvent(PageDragStep step);
Json pageDragPayload(const PageDrag& drag, const std::vector<std::string>& paths);

}  // namespace orvex::host
