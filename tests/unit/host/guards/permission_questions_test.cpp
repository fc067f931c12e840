/*
 * Checks the steps between a page asking for a permission and a person answering, each tested
 * apart. prejudge() settles a question from kept answers, the certainty about the asking origin
 * and earlier dismissals, or leaves it to be asked. The queue keeps one question on screen, merges
 * equal ones and hands back their requests with the answer.
 */
#include "host/guards/permission_questions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace orvex::host {
namespace {

using ::testing::ElementsAre;
using Certainty = AskingOrigin::Certainty;

constexpr const char* kPage = "https://page.example";
constexpr const char* kFrame = "https://frame.example";

PermissionQuestion location(std::string origin = kPage) {
  return {.origin = std::move(origin),
          .what = "know your location",
          .permissions = {SitePermission::Geolocation},
          .remembered = true,
          .frame = std::nullopt};
}

// Two permissions in one question: a kept answer to one of them does not settle it.
PermissionQuestion media() {
  return {.origin = kPage,
          .what = "use your camera and microphone",
          .permissions = {SitePermission::Camera, SitePermission::Microphone},
          .remembered = true,
          .frame = std::nullopt};
}

TEST(PermissionQuestion, NamesThePageAndSaysWhichFrameAsked) {
  PermissionQuestion question = location();
  EXPECT_EQ(question.text(), "https://page.example wants to know your location.");
  EXPECT_EQ(question.detail(), std::nullopt);
  question.frame = kPage;  // the page's own frame adds nothing
  EXPECT_EQ(question.detail(), std::nullopt);
  question.frame = kFrame;
  EXPECT_EQ(question.detail(), "Asked from a frame of https://frame.example inside the page.");
  EXPECT_EQ(location("").text(), "This page wants to know your location.");
}

// The order of checks decides: a kept answer for the page comes first, then ambiguity or silence
// refuses, and what is left is asked. The Allow kept for kFrame must not help a question whose
// origin is kPage.
TEST(Prejudge, ThePagesOwnAnswerHoldsWhateverTheFramesAnnounce) {
  SitePermissionStore store;
  store.remember(kPage, SitePermission::Geolocation, PermissionAnswer::Deny);
  store.remember(kFrame, SitePermission::Geolocation, PermissionAnswer::Allow);
  store.remember(kPage, SitePermission::Camera, PermissionAnswer::Allow);

  const struct {
    const char* name;
    PermissionQuestion question;
    Certainty certainty;
    bool silenced;
    Verdict expected;
  } cases[] = {
      {"page deny", location(), Certainty::Unannounced, false, Verdict::Deny},
      // A frame that announces, alone or beside others, never brings its own answer.
      {"page deny, frame announced",
       [] {
         auto q = location();
         q.frame = kFrame;
         return q;
       }(),
       Certainty::Announced, false, Verdict::Deny},
      {"page deny, ambiguous", location(), Certainty::Ambiguous, false, Verdict::Deny},
      {"frame's allow is not the page's", location("https://other.example"), Certainty::Announced,
       false, Verdict::Ask},
      {"ambiguous is refused", location("https://other.example"), Certainty::Ambiguous, false,
       Verdict::Deny},
      {"silenced is refused", location("https://other.example"), Certainty::Unannounced, true,
       Verdict::Deny},
      // Both halves must be allowed; one unknown half asks.
      {"half allowed", media(), Certainty::Unannounced, false, Verdict::Ask},
      {"not remembered asks",
       [] {
         auto q = location();
         // The store holds a Deny for this page and permission, so Ask shows that such a question
         // passes over kept answers.
         q.remembered = false;
         return q;
       }(),
       Certainty::Unannounced, false, Verdict::Ask},
      {"no origin asks", location(""), Certainty::Unannounced, false, Verdict::Ask},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(prejudge(store, c.question, c.certainty, c.silenced), c.expected) << c.name;
  }
  // This allows the second half of media(), which until now was asked because only the camera was
  // known.
  store.remember(kPage, SitePermission::Microphone, PermissionAnswer::Allow);
  EXPECT_EQ(prejudge(store, media(), Certainty::Ambiguous, true), Verdict::Allow)
      << "a kept answer outranks the refusals of doubt";
}

TEST(Dismissals, SilenceAnOriginAfterAFewAndCountOriginsApart) {
  Dismissals dismissals;
  // One short of the limit: the dismissal that reaches kLimit already silences.
  for (int i = 0; i < Dismissals::kLimit - 1; ++i) dismissals.count(kPage);
  EXPECT_FALSE(dismissals.silenced(kPage));
  dismissals.count(kPage);
  EXPECT_TRUE(dismissals.silenced(kPage));
  EXPECT_FALSE(dismissals.silenced(kFrame));

  // A flood of origins costs bounded memory; those beyond it are simply never silenced.
  Dismissals flooded;
  for (std::size_t i = 0; i < Dismissals::kCapacity + 10; ++i) {
    for (int n = 0; n < Dismissals::kLimit; ++n) flooded.count("https://o" + std::to_string(i));
  }
  // The first origins keep their places: o0 is still counted, while the one at kCapacity + 5 found
  // no room, though dismissed just as often.
  EXPECT_TRUE(flooded.silenced("https://o0"));
  EXPECT_FALSE(flooded.silenced("https://o" + std::to_string(Dismissals::kCapacity + 5)));
}

using Queue = QuestionQueue<int>;

// The ints stand for requests. The frame does not make a question different, so 3 joins 1, and 4
// joins 2 although that is still waiting. 5 wants the same as 1 but for another origin, and gets
// its own question.
TEST(QuestionQueue, ShowsOneAtATimeAndOneAnswerSettlesEveryEqualRequest) {
  Queue queue;
  EXPECT_EQ(queue.add(location(), 1), Queue::Added::Shown);
  EXPECT_EQ(queue.add(media(), 2), Queue::Added::Waiting);
  // The same page asking the same thing again, from any frame, joins the question.
  auto fromFrame = location();
  fromFrame.frame = kFrame;
  EXPECT_EQ(queue.add(fromFrame, 3), Queue::Added::Joined);
  EXPECT_EQ(queue.add(media(), 4), Queue::Added::Joined);
  EXPECT_EQ(queue.add(location("https://other.example"), 5), Queue::Added::Waiting);

  ASSERT_NE(queue.current(), nullptr);
  EXPECT_EQ(queue.current()->question.what, "know your location");
  // answered() removes the question and moves the next one up, so current() must be read first.
  // Requests come back in the order they were added.
  auto first = queue.answered();
  ASSERT_TRUE(first);
  EXPECT_THAT(first->requests, ElementsAre(1, 3));
  EXPECT_EQ(queue.current()->question.what, "use your camera and microphone");
  EXPECT_THAT(queue.answered()->requests, ElementsAre(2, 4));
  EXPECT_EQ(queue.current()->question.origin, "https://other.example");
  EXPECT_THAT(queue.answered()->requests, ElementsAre(5));
  EXPECT_EQ(queue.current(), nullptr);
  EXPECT_FALSE(queue.answered());
  // Empty again: the next question is on screen at once.
  EXPECT_EQ(queue.add(location(), 6), Queue::Added::Shown);
}

TEST(QuestionQueue, IsBoundedAndANewDocumentTakesEveryRequestAway) {
  Queue queue;
  // The question on screen counts towards kCapacity as well: the first is Shown, the others wait.
  for (std::size_t i = 0; i < Queue::kCapacity; ++i) {
    EXPECT_NE(queue.add(location("https://o" + std::to_string(i)), static_cast<int>(i)),
              Queue::Added::Refused);
  }
  EXPECT_EQ(queue.add(location("https://one-too-many.example"), 100), Queue::Added::Refused);
  // Joining costs no room.
  EXPECT_EQ(queue.add(location("https://o3"), 101), Queue::Added::Joined);

  const std::vector<int> all = queue.clear();
  // One request for each of the kCapacity questions, and 101, which joined. The refused 100 was
  // never held, so clear() does not return it.
  EXPECT_EQ(all.size(), Queue::kCapacity + 1);
  EXPECT_EQ(queue.current(), nullptr);
  EXPECT_EQ(queue.add(location(), 7), Queue::Added::Shown);
}

}  // namespace
}  // namespace orvex::host
