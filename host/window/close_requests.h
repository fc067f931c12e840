#pragma once

#include <chrono>

namespace orvex::host {

// A window's close requests (its close button, the close keys, the desktop) while something is
// asked before it closes: the page whether it may be left, or the person about running
// downloads. Asking again would let a page hold the window forever, so a further request closes
// the window without an answer; but only once the question has been on screen for a moment, or
// the page has been asked for that long without showing one. Two quick clicks on the close
// button are one request, not an answer to a question the person has hardly seen. The person's
// choice to stay is the end of the requests: a new CloseRequests asks again.
class CloseRequests {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kMoment = std::chrono::seconds(1);

  enum class Step {
    Ask,    // nothing is asked yet: ask
    Wait,   // asked a moment ago: the request is dropped
    Close,  // close the window now
  };

  // A close request came.
  Step requested(Clock::time_point now);
  // A question before the window closes appeared, or the page is asked anew: the moment starts
  // over. Ignored while nothing was asked, as for a question before a page is left for another.
  void questionShown(Clock::time_point now);
  // The page lets the window go, or the person chose to: the next request closes at once.
  void agreed();

 private:
  enum class State { Idle, Asked, Agreed };
  State state_ = State::Idle;
  Clock::time_point since_{};  // when the page was asked, or its question appeared
};

}  // namespace orvex::host
