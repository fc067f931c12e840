#pragma once

#include <chrono>
#include <optional>

namespace orvex::host {

// How the engine says a navigation came about.
enum class NavigationKind { Link, Form, History, Reload, Other };

// What the engine tells of a navigation it is about to make in a frame of the view.
struct NavigationCause {
  NavigationKind kind = NavigationKind::Other;
  // The engine saw the person's input behind it (a click or key that the page then acted on).
  bool userGesture = false;
  // The server sent the navigation decided before elsewhere: that one goes on.
  bool redirect = false;
};

// Whether the person started the document that a view shows. The guards that bound a page (its
// one free download, its series of dialogs, its prints, its failure notices) start afresh only
// then, so that a page cannot renew them by reloading itself, setting its own address or being
// sent on by its server.
//
// The person starts a navigation by following a link or sending a form: the engine sees their
// click or key behind it. A page's script may follow a link too, but the engine then sees no
// input of the person's. The person also navigates through the program (the history and reload
// keys, the site bar's way back to the service), which says so just before with `personAsked`:
// the engine tells the program's own reload and history navigation just as it tells a page's
// location.reload() and history.back(), so those are the person's only when the program asked
// for one of that kind just before. Each ask counts once.
class PersonsNavigation {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a navigation the program asked for waits for the engine's decision about it.
  static constexpr Clock::duration kAskLasts = std::chrono::seconds(2);

  // The program navigates the view because the person asked, with `kind` (History, Reload or
  // Other for an address of the program's).
  void personAsked(NavigationKind kind, Clock::time_point now);
  // The engine decides about a navigation in some frame of the view: it does not say which.
  void deciding(const NavigationCause& cause, Clock::time_point now);
  // The main frame starts loading: what the engine decided last is what starts.
  void mainFrameStarted();
  // Whether the person started the main frame's latest load; read when its document commits.
  bool personStarted() const { return started_; }

 private:
  struct Asked {
    NavigationKind kind;
    Clock::time_point at;
  };
  std::optional<Asked> asked_;
  bool decided_ = false;  // the verdict on the navigation decided last
  bool started_ = false;
};

}  // namespace orvex::host
