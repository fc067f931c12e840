#include "tests/chromium/support/chromium_harness.h"

#include <stdexcept>
#include <thread>

#include "shell/assemble.h"

namespace orvex::testing {

ChromiumHarness::ChromiumHarness(std::string startAddress, std::map<std::string, ServedPage> pages)
    : pages_(std::make_shared<std::map<std::string, ServedPage>>(std::move(pages))) {
  std::vector<std::string> patterns;
  for (const char* origin : kServedOrigins) patterns.push_back(std::string(origin) + "/*");
  // The callbacks hold their own shared pointers instead of `this`, so the launcher and the pages
  // live as long as either side needs them.
  auto launcher = launcher_;
  auto served = pages_;
  auto standIn = host::chromium::StandIn::start(host::chromium::StandInOptions{
      .startAddress = std::move(startAddress),
      .launch = {},
      .assemble = [launcher](host::Builder& builder) { assembleProgram(builder, launcher); },
      .adjust = {},
      .servedPatterns = std::move(patterns),
      .serve = [served](const host::WebRequest& request) -> std::optional<host::WebAnswer> {
        std::string address = request.url.substr(0, request.url.find_first_of("?#"));
        const auto page = served->find(address);
        if (page == served->end()) return std::nullopt;
        host::WebAnswer answer{.status = 200,
                               .reason = "OK",
                               .headers = {{"Content-Type", page->second.contentType}},
                               .body = {page->second.body.begin(), page->second.body.end()}};
        for (const auto& header : page->second.extraHeaders) answer.headers.push_back(header);
        return answer;
      }});
  if (!standIn) throw std::runtime_error(standIn.error());
  standIn_ = std::move(*standIn);
  if (!standIn_->waitForLoads(0, std::chrono::seconds(30))) {
    throw std::runtime_error("the first page did not load");
  }
}

// The line break before the closing brace keeps a `//` comment at the end of `body` from
// swallowing it. No JSON text starts with `!`, so an error can't be mistaken for a value.
std::string ChromiumHarness::run(const std::string& body, std::chrono::milliseconds timeout) {
  auto value = standIn_->evaluate("(async () => {" + body + "\n})()", timeout);
  if (!value) return "!" + value.error();
  return value->dump();
}

bool ChromiumHarness::visit(const std::string& address) {
  // Counted before navigating, so that a load finishing before the wait begins still counts.
  const std::size_t seen = standIn_->loads();
  if (!standIn_->navigate(address)) return false;
  return standIn_->waitForLoads(seen, std::chrono::seconds(20));
}

std::pair<double, double> ChromiumHarness::middleOf(const std::string& selector) {
  // Dumping the selector as JSON makes it a quoted script string, whatever quotes it holds. When
  // nothing matches, the script throws on null and `box` holds the error.
  auto box =
      standIn_->evaluate("(() => { const r = document.querySelector(" + Json(selector).dump() +
                         ").getBoundingClientRect();"
                         " return [r.x + r.width / 2, r.y + r.height / 2]; })()");
  if (!box || !box->is_array()) throw std::runtime_error("nothing at " + selector);
  return {(*box)[0].get<double>(), (*box)[1].get<double>()};
}

void ChromiumHarness::click(const std::string& selector) {
  const auto [x, y] = middleOf(selector);
  for (const char* type : {"mousePressed", "mouseReleased"}) {
    auto sent = standIn_->pageCommand(
        "Input.dispatchMouseEvent",
        {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"clickCount", 1}});
    if (!sent) throw std::runtime_error(sent.error());
  }
}

void ChromiumHarness::type(const std::string& text) {
  for (char c : text) {
    const std::string key(1, c);
    for (const char* type : {"keyDown", "keyUp"}) {
      Json event{{"type", type}, {"key", key}};
      // Only the key press carries text, so each character is entered once.
      if (std::string_view(type) == "keyDown") event["text"] = key;
      auto sent = standIn_->pageCommand("Input.dispatchKeyEvent", std::move(event));
      if (!sent) throw std::runtime_error(sent.error());
    }
  }
}

void ChromiumHarness::dropFiles(const std::string& selector,
                                const std::vector<std::string>& paths) {
  const auto [x, y] = middleOf(selector);
  // Copy, link or move, as file managers offer their files.
  const Json data{{"items", Json::array()}, {"files", paths}, {"dragOperationsMask", 1 | 2 | 16}};
  for (const char* type : {"dragEnter", "dragOver", "drop"}) {
    auto sent = standIn_->pageCommand("Input.dispatchDragEvent",
                                      {{"type", type}, {"x", x}, {"y", y}, {"data", data}});
    if (!sent) throw std::runtime_error(sent.error());
  }
}

}  // namespace orvex::testing
