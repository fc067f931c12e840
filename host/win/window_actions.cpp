#include "host/win/window_actions.h"

namespace orvex::host::win {

bool performWindowAction(WindowAction action, WebView& view, FindBar* bar) {
  switch (action) {
    case WindowAction::FindOpen:
      if (bar == nullptr) return false;
      bar->open();
      return true;
    case WindowAction::FindNext:
    case WindowAction::FindPrevious:
      if (bar == nullptr) return false;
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
  }
  return false;
}

}  // namespace orvex::host::win
