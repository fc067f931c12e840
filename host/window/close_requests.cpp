/*
 * Answers each close request from a state that only moves forward; a dropped request leaves since_
 * alone, so repeated clicks do not put off the close.
 */
#include "host/window/close_requests.h"

namespace orvex::host {

CloseRequests::Step CloseRequests::requested(Clock::time_point now) {
  switch (state_) {
    case State::Idle:
      state_ = State::Asked;
      since_ = now;
      return Step::Ask;
    case State::Asked:
      return now - since_ >= kMoment ? Step::Close : Step::Wait;
    case State::Agreed:
      return Step::Close;
  }
  return Step::Close;
}

void CloseRequests::questionShown(Clock::time_point now) {
  if (state_ == State::Asked) since_ = now;
}

void CloseRequests::agreed() { state_ = State::Agreed; }

}  // namespace orvex::host
