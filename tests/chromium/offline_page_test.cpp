// The Windows page for a service out of reach, on a real Chromium engine: what it shows while it
// waits and tries, and how the engine's session history treats it and the failed address, which
// the window's tries (host/win/unreachable.*) and the fake runtime's history are built on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/window/unreachable_page.h"
#include "opener/recording_launcher.h"
#include "shell/assemble.h"
#include "tests/chromium/stand_in/base64.h"
#include "tests/chromium/stand_in/stand_in.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::Eq;
using ::testing::HasSubstr;

constexpr char kBefore[] = "https://orvex.cloud/inbox";
constexpr char kFailing[] = "https://orvex.cloud/files";

// The service, whose /files answers only once `answering` is set; a request it does not answer
// fails, and the engine shows its error page for the address.
class OfflineService {
 public:
  OfflineService() {
    auto answering = answering_;
    auto started = host::chromium::StandIn::start(host::chromium::StandInOptions{
        .startAddress = kBefore,
        .launch = {},
        .assemble = [launcher = std::make_shared<opener::RecordingLauncher>()](
                        host::Builder& builder) { assembleProgram(builder, launcher); },
        .adjust = {},
        .servedPatterns = {"https://orvex.cloud/*"},
        .serve = [answering](const host::WebRequest& request) -> std::optional<host::WebAnswer> {
          if (request.url == kFailing && !answering->load()) return std::nullopt;
          const std::string body = "<!doctype html><title>" + request.url + "</title>";
          return host::WebAnswer{.status = 200,
                                 .reason = "OK",
                                 .headers = {{"Content-Type", "text/html"}},
                                 .body = {body.begin(), body.end()}};
        }});
    if (!started) throw std::runtime_error(started.error());
    engine_ = std::move(*started);
    if (!engine_->waitForLoads(0, 30s)) throw std::runtime_error("the first page did not load");
  }

  host::chromium::StandIn& engine() { return *engine_; }
  void answer() { answering_->store(true); }

  // The addresses of the history's entries from the first page on (the browser's own blank
  // one may come before), and the index of the one shown among them; none for a moment while a
  // navigation moves the page to another process.
  std::pair<std::vector<std::string>, int> history() {
    auto got = engine_->pageCommand("Page.getNavigationHistory");
    if (!got) return {{}, -1};
    const Json& entries = got->at("entries");
    std::size_t first = 0;
    while (first < entries.size() && entries[first].at("url") != kBefore) ++first;
    std::vector<std::string> addresses;
    for (std::size_t i = first; i < entries.size(); ++i) {
      const std::string url = entries[i].at("url").get<std::string>();
      addresses.push_back(url.starts_with("data:") ? "our page" : url);
    }
    return {addresses, got->at("currentIndex").get<int>() - static_cast<int>(first)};
  }
  // Waits until the entry shown is at `index` with an address that starts so.
  bool waitForEntry(int index, const std::string& address) {
    for (int round = 0; round < 200; ++round) {
      const auto [entries, current] = history();
      if (current == index && static_cast<std::size_t>(index) < entries.size() &&
          entries[index].starts_with(address)) {
        return true;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  // Polls `expression` in the page until it gives `expected`; the last value it gave.
  std::string waitFor(const std::string& expression, const std::string& expected) {
    std::string last;
    for (int round = 0; round < 200; ++round) {
      auto value = engine_->evaluate(expression);
      last = value ? value->dump() : "!" + value.error();
      if (last == expected) break;
      std::this_thread::sleep_for(50ms);
    }
    return last;
  }

 private:
  std::shared_ptr<std::atomic<bool>> answering_ = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<host::chromium::StandIn> engine_;
};

// The engine's own content as the window hands it over, as a document of its own.
std::string contentAddress(const std::string& html) {
  return "data:text/html;charset=utf-8;base64," +
         host::chromium::base64Encode(
             {reinterpret_cast<const std::uint8_t*>(html.data()), html.size()});
}

TEST(OfflinePageOnTheEngine, ItCountsDownAndTriesInTheHistoryTheWindowExpects) {
  OfflineService service;
  // The failed address keeps an entry of its own, with the engine's error page.
  (void)service.engine().navigate(kFailing);
  ASSERT_TRUE(service.waitForEntry(1, kFailing));
  const std::string page = host::unreachablePage({.why = host::Unreachable::NotAnswering,
                                                  .serviceName = "Orvex",
                                                  .address = kFailing,
                                                  .nextTry = std::chrono::seconds(2),
                                                  .retries = 1});
  ASSERT_TRUE(service.engine().navigate(contentAddress(page)));
  ASSERT_TRUE(service.waitForEntry(2, "our page")) << "our page is a new entry";
  const auto status = "document.getElementById('status').textContent";
  const auto retry =
      "[document.getElementById('retry').textContent, "
      "document.getElementById('retry').disabled]";

  // The countdown, then the try the window makes on its own.
  EXPECT_THAT(service.waitFor(status, R"("Tried again 1 time, with the same result. )"
                                      R"(Trying again in 1 second.")"),
              HasSubstr("Trying again in 1 second."));
  EXPECT_THAT(service.waitFor(status, R"("Tried again 1 time, with the same result. Trying…")"),
              Eq(R"("Tried again 1 time, with the same result. Trying…")"));
  EXPECT_THAT(service.waitFor(retry, R"(["Trying…",true])"), Eq(R"(["Trying…",true])"));

  // A try goes back to the failed entry: the address is asked for again, and our page shown
  // after it takes the place of the one before.
  ASSERT_TRUE(service.engine().evaluate("history.back()"));
  ASSERT_TRUE(service.waitForEntry(1, kFailing));
  ASSERT_TRUE(service.engine().navigate(contentAddress(page)));
  ASSERT_TRUE(service.waitForEntry(2, "our page"));
  EXPECT_THAT(service.history().first, Eq(std::vector<std::string>{kBefore, kFailing, "our page"}));

  // Retry shows the try, and replaces our page's entry with the address, which now answers.
  service.answer();
  ASSERT_TRUE(service.engine().evaluate(
      "document.getElementById('retry').click(); document.getElementById('retry').textContent"));
  ASSERT_TRUE(service.waitForEntry(2, kFailing));
  EXPECT_THAT(service.history().first, Eq(std::vector<std::string>{kBefore, kFailing, kFailing}))
      << "which is why the window makes Retry a try of its own";

  // Going back to an entry whose error page was shown asks for the address again.
  ASSERT_TRUE(service.engine().evaluate("history.back()"));
  ASSERT_TRUE(service.waitForEntry(1, kFailing));
  EXPECT_THAT(service.waitFor("document.title", Json(kFailing).dump()), Eq(Json(kFailing).dump()));
}

}  // namespace
}  // namespace orvex::testing
