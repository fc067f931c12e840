/*
 * Plays sequences of events on a made-up clock against the object that decides what a request to
 * close the window does. The first request asks the page; later ones wait until a set time has
 * passed since the asking or since the question appeared, and then close. The page's agreement
 * lets the next request close at once. Each case feeds its events in order to one fresh object,
 * and only requests carry an expectation.
 */
#include "host/window/close_requests.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace orvex::host {
namespace {

using namespace std::chrono_literals;
using Step = CloseRequests::Step;
constexpr auto kMoment = CloseRequests::kMoment;

// What happens to a window's close requests, one event after another.
struct Event {
  enum class Kind { Request, Question, Agreed } kind;
  // Counted from the start of the case, not from the event before. It has no effect for Agreed,
  // which passes no time on.
  CloseRequests::Clock::duration at;
  Step expected = Step::Ask;  // for a request
};

struct RequestsCase {
  const char* name;
  std::vector<Event> events;
};

class CloseRequestsSequence : public ::testing::TestWithParam<RequestsCase> {};

TEST_P(CloseRequestsSequence, ClosesOnlyOnceTheQuestionHasBeenSeen) {
  const CloseRequests::Clock::time_point t0{};
  CloseRequests requests;
  for (const Event& event : GetParam().events) {
    switch (event.kind) {
      case Event::Kind::Request:
        EXPECT_EQ(requests.requested(t0 + event.at), event.expected)
            << "request at "
            << std::chrono::duration_cast<std::chrono::milliseconds>(event.at).count() << " ms";
        break;
      case Event::Kind::Question:
        requests.questionShown(t0 + event.at);
        break;
      case Event::Kind::Agreed:
        requests.agreed();
        break;
    }
  }
}

constexpr auto kRequest = Event::Kind::Request;
constexpr auto kQuestion = Event::Kind::Question;
constexpr auto kAgreed = Event::Kind::Agreed;

// In the late case the question appears at kMoment - 1ms, so a request 501 ms later still waits,
// and one at 2 * kMoment comes a millisecond after the wait has ended.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseRequestsSequence,
    ::testing::Values(
        RequestsCase{"a double click before the question is one request",
                     {{kRequest, 0ms, Step::Ask},
                      {kRequest, 200ms, Step::Wait},
                      {kQuestion, 300ms},
                      {kRequest, 300ms + kMoment - 1ms, Step::Wait},
                      {kRequest, 300ms + kMoment, Step::Close}}},
        RequestsCase{"a question that comes late starts the moment over",
                     {{kRequest, 0ms, Step::Ask},
                      {kQuestion, kMoment - 1ms},
                      {kRequest, kMoment + 500ms, Step::Wait},
                      {kRequest, 2 * kMoment, Step::Close}}},
        RequestsCase{"a page that never answers does not hold the window",
                     {{kRequest, 0ms, Step::Ask}, {kRequest, kMoment, Step::Close}}},
        RequestsCase{"the page let it go",
                     {{kRequest, 0ms, Step::Ask}, {kAgreed, 10ms}, {kRequest, 10ms, Step::Close}}},
        RequestsCase{"a question before a page is left for another is not the window's",
                     {{kQuestion, 0ms}, {kRequest, 5s, Step::Ask}, {kRequest, 5s, Step::Wait}}}),
    [](const auto& info) {
      std::string name = info.param.name;
      // GoogleTest allows no spaces or punctuation in these names. The cast is needed because
      // isalnum is undefined for negative char values.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace orvex::host
