#include "host/win/window_actions.h"

#include "host/window/zoom_levels.h"

namespace orvex::host::win {

bool takesWindowAction(WindowAction action, const FindBar* bar) {
  switch (action) {
    case WindowAction::FindOpen:
    case WindowAction::FindNext:
    case WindowAction::FindPrevious:
      return bar != nullptr;
    case WindowAction::FindClose:
      return bar != nullptr && bar->isOpen();
    case WindowAction::Back:
    case WindowAction::Forward:
    case WindowAction::Reload:
    case WindowAction::ZoomIn:
    case WindowAction::ZoomOut:
    case WindowAction::ZoomReset:
      return true;
  }
  return false;
}

bool performWindowAction(WindowAction action, WebView& view, FindBar* bar) {
  switch (action) {
    case WindowAction::FindOpen:
      if (bar == nullptr) return false;
      bar->open();
      return true;
    case WindowAction::FindNext:
    case WindowAction::FindPrevious:
      if (bar == nullptr) return false;
      // While the bar is closed, both stepping actions open it instead of moving to another match.
      if (!bar->isOpen()) {
        bar->open();
      } else if (action == WindowAction::FindNext) {
        view.findNext();
      } else {
        view.findPrevious();
      }
      return true;
    case WindowAction::FindClose:
      if (bar == nullptr || !bar->isOpen()) return false;
      bar->close();
      // Without this the keyboard focus would not be handed back to the page.
      view.focus();
      return true;
    case WindowAction::Back:
      view.goBack();
      return true;
    case WindowAction::Forward:
      view.goForward();
      return true;
    case WindowAction::Reload:
      view.reload();
      return true;
    case WindowAction::ZoomIn:
      view.setZoom(zoomedLevel(view.zoom(), ZoomChange::In));
      return true;
    case WindowAction::ZoomOut:
      view.setZoom(zoomedLevel(view.zoom(), ZoomChange::Out));
      return true;
    case WindowAction::ZoomReset:
      view.setZoom(kDefaultZoom);
      return true;
  }
  return false;
}

}  // namespace orvex::host::win
