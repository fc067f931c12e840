#pragma once

namespace orvex::host {

// Event names under which files dragged onto a window reach its pages, on every backend:
// enter {"paths", "position"}, over {"position"}, drop {"paths", "position"} and leave {}.
// Positions are physical pixels from the web view's top left corner.
inline constexpr const char* kDragEnterEvent = "host://drag-enter";
inline constexpr const char* kDragOverEvent = "host://drag-over";
inline constexpr const char* kDragDropEvent = "host://drag-drop";
inline constexpr const char* kDragLeaveEvent = "host://drag-leave";

}  // namespace orvex::host
