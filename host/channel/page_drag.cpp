/*
 * Turns the short text a page reports for a step of a file drag into a checked PageDrag, and a
 * PageDrag into the host's event name and JSON payload. readPageDrag does all the checking, so the
 * other two functions have no failure path. No state is kept between reports, so the order of
 * steps is not checked here.
 */
#include "host/channel/page_drag.h"

#include "host/core/drag_events.h"

namespace orvex::host {
namespace {

// Far inside the range of int, so the cast in coordinate loses nothing.
constexpr long long kMaxCoordinate = 1'000'000;

std::optional<int> coordinate(const Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  const long long n = value.get<long long>();
  if (n < -kMaxCoordinate || n > kMaxCoordinate) return std::nullopt;
  return static_cast<int>(n);
}

std::optional<PageDragStep> stepNamed(const std::string& name) {
  if (name == "enter") return PageDragStep::Enter;
  if (name == "over") return PageDragStep::Over;
  if (name == "leave") return PageDragStep::Leave;
  if (name == "drop") return PageDragStep::Drop;
  return std::nullopt;
}

}  // namespace

std::optional<PageDrag> readPageDrag(std::string_view text) {
  if (text.size() > kMaxPageDragBytes) return std::nullopt;
  // With exceptions off, bad JSON gives a discarded value, which the is_object test then rejects.
  const Json report = Json::parse(text, nullptr, false);
  // Exactly three members, and the three lookups below must all succeed, so a report with an extra
  // member is refused.
  if (!report.is_object() || report.size() != 3) return std::nullopt;
  const auto step = report.find("orvexDrag");
  const auto x = report.find("x");
  const auto y = report.find("y");
  if (step == report.end() || x == report.end() || y == report.end() || !step->is_string()) {
    return std::nullopt;
  }
  const auto named = stepNamed(step->get<std::string>());
  const auto left = coordinate(*x);
  const auto top = coordinate(*y);
  if (!named || !left || !top) return std::nullopt;
  return PageDrag{.step = *named, .x = *left, .y = *top};
}

const char* pageDragEvent(PageDragStep step) {
  switch (step) {
    case PageDragStep::Enter:
      return kDragEnterEvent;
    case PageDragStep::Over:
      return kDragOverEvent;
    case PageDragStep::Drop:
      return kDragDropEvent;
    case PageDragStep::Leave:
      break;
  }
  return kDragLeaveEvent;
}

Json pageDragPayload(const PageDrag& drag, const std::vector<std::string>& paths) {
  const Json position{{"x", drag.x}, {"y", drag.y}};
  switch (drag.step) {
    case PageDragStep::Enter:
      return {{"paths", Json::array()}, {"position", position}};
    case PageDragStep::Over:
      return {{"position", position}};
    case PageDragStep::Drop:
      return {{"paths", paths}, {"position", position}};
    case PageDragStep::Leave:
      break;
  }
  // A leave carries no position, whatever coordinates its report had.
  return Json::object();
}

}  // namespace orvex::host
