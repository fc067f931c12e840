// The reports of the page-side drop relay: only its own short form is read, and each step becomes
// the host's drag event.
#include "host/channel/page_drag.h"

#include <gtest/gtest.h>

#include <string>

#include "host/core/drag_events.h"

namespace orvex::host {
namespace {

// Each row compares the whole optional, so a report that is read must give the right step and both
// coordinates, while a refused one must give nothing at all. The bound on a position is inclusive:
// 1000000 is read and 1000001 is not, and a negative value such as -4 is fine. The row over the
// bound is a well-formed report padded with 300 spaces, so that only its length can refuse it.
TEST(PageDrag, OnlyTheRelaysOwnShortReportIsRead) {
  const struct {
    const char* name;
    std::string text;
    std::optional<PageDrag> read;
  } cases[] = {
      {"enter", R"({"orvexDrag":"enter","x":10,"y":20})", PageDrag{PageDragStep::Enter, 10, 20}},
      {"over, fields in another order", R"({"y":-4,"x":3,"orvexDrag":"over"})",
       PageDrag{PageDragStep::Over, 3, -4}},
      {"leave", R"({"orvexDrag":"leave","x":0,"y":0})", PageDrag{PageDragStep::Leave, 0, 0}},
      {"drop", R"({"orvexDrag":"drop","x":1000000,"y":7})",
       PageDrag{PageDragStep::Drop, 1000000, 7}},
      {"an unknown step", R"({"orvexDrag":"drag","x":1,"y":1})", std::nullopt},
      {"a fractional position", R"({"orvexDrag":"over","x":1.5,"y":1})", std::nullopt},
      {"a position past a million", R"({"orvexDrag":"over","x":1000001,"y":1})", std::nullopt},
      {"a position as text", R"({"orvexDrag":"over","x":"1","y":1})", std::nullopt},
      {"a field more", R"({"orvexDrag":"drop","x":1,"y":1,"paths":["C:\\a"]})", std::nullopt},
      {"a field less", R"({"orvexDrag":"drop","x":1})", std::nullopt},
      {"not an object", R"(["drop",1,1])", std::nullopt},
      {"not JSON", "{", std::nullopt},
      {"empty", "", std::nullopt},
      {"over the bound", R"({"orvexDrag":"over","x":1,"y":1)" + std::string(300, ' ') + "}",
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(readPageDrag(c.text), c.read) << c.name;
}

// The drop alone hands the page the paths; an enter carries an empty array and a leave an empty
// object.
TEST(PageDrag, EachStepBecomesTheHostsDragEvent) {
  const std::vector<std::string> paths = {"C:\\users\\ann\\report.pdf"};
  const Json position = {{"x", 5}, {"y", 6}};
  const struct {
    PageDragStep step;
    const char* event;
    Json payload;
  } cases[] = {
      {PageDragStep::Enter, kDragEnterEvent, {{"paths", Json::array()}, {"position", position}}},
      {PageDragStep::Over, kDragOverEvent, {{"position", position}}},
      {PageDragStep::Drop, kDragDropEvent, {{"paths", paths}, {"position", position}}},
      {PageDragStep::Leave, kDragLeaveEvent, Json::object()},
  };
  // The same paths go in with every step, so a payload that gave them out before the drop would
  // differ from its row. The 5 and 6 here must match the position built above.
  for (const auto& c : cases) {
    EXPECT_STREQ(pageDragEvent(c.step), c.event);
    EXPECT_EQ(pageDragPayload(PageDrag{c.step, 5, 6}, paths), c.payload) << c.event;
  }
}

}  // namespace
}  // namespace orvex::host
