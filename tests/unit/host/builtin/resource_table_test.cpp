/*
 * Exercises a table that files shared objects under an owner and a kind and hands out numeric ids
 * for them, then the command group that closes those ids for a caller. An entry comes in at once
 * through add, or in two steps through hold and fill when the object is still being made. Lookups,
 * closing and counting are all judged against the owner. Forgetting an owner ends its entries and
 * its held places together, so a later fill is refused.
 */
#include "host/builtin/resource_table.h"

#include <gtest/gtest.h>

#include "host/builtin/resources_commands.h"
#include "tests/unit/bridge/reply_recorder.h"

namespace orvex::host {
namespace {

struct Picture {
  // A marker rather than a size: tests store 7, 3 or 5 to see that the object they get back is the
  // one they put in.
  int width = 0;
};

TEST(ResourceTable, AnIdReachesItsObjectOnlyFromItsOwnerAndAsItsKind) {
  ResourceTable table;
  const auto id = table.add("main", ResourceKind::Image, std::make_shared<Picture>(Picture{7}));
  // A second kind under the same owner: if ids were numbered per kind, both entries could get the
  // same number.
  const auto menu = table.add("main", ResourceKind::Menu, std::make_shared<int>(1));
  EXPECT_NE(id, menu);
  auto found = table.get<Picture>("main", id, ResourceKind::Image);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ((*found)->width, 7);
  // Each row changes one thing in the lookup that just succeeded, so its refusal has a single
  // cause. All give the same text, which does not tell a caller whether an id exists elsewhere.
  const struct {
    const char* name;
    const char* owner;
    ResourceTable::Id id;
    ResourceKind kind;
  } refused[] = {
      {"another document", "second", id, ResourceKind::Image},
      {"another kind", "main", id, ResourceKind::TrayIcon},
      {"an id never given", "main", 999, ResourceKind::Image},
      {"no id", "main", 0, ResourceKind::Image},
  };
  for (const auto& c : refused) {
    auto result = table.get<Picture>(c.owner, c.id, c.kind);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), "resource id is not valid") << c.name;
  }
}

TEST(ResourceTable, ClosedIdsAreNeverGivenAgainAndADocumentsEntriesGoWithIt) {
  ResourceTable table;
  const auto first = table.add("main", ResourceKind::Image, std::make_shared<Picture>());
  auto held = std::make_shared<Picture>(Picture{3});
  const auto second = table.add("main", ResourceKind::Image, held);
  const auto other = table.add("second", ResourceKind::Menu, std::make_shared<int>(1));
  // A refused close must leave the entry alone, which the owner's successful close right after it
  // shows.
  EXPECT_FALSE(table.close("second", first));
  EXPECT_TRUE(table.close("main", first));
  EXPECT_FALSE(table.close("main", first));
  const auto third = table.add("main", ResourceKind::Image, std::make_shared<Picture>());
  // Compared with the highest id given so far, not with the closed one: numbers only grow, so a
  // stale id cannot come to mean a newer object.
  EXPECT_GT(third, other);
  EXPECT_FALSE(table.get<Picture>("main", first, ResourceKind::Image).has_value());

  table.forget("main");
  EXPECT_EQ(table.count("main"), 0u);
  EXPECT_EQ(table.count("second"), 1u);
  EXPECT_FALSE(table.get<Picture>("main", second, ResourceKind::Image).has_value());
  // Who still holds the object keeps it.
  EXPECT_EQ(held->width, 3);
  // One reference is left, the test's own, so forget really released the table's.
  EXPECT_EQ(held.use_count(), 1);
}

TEST(ResourceTable, APlaceHeldCountsAtOnceAndGoesWithItsDocument) {
  ResourceTable table;
  table.add("main", ResourceKind::Image, std::make_shared<Picture>());
  // The added picture already takes one of the 3 places, and these two holds take the rest.
  auto first = table.hold("main", ResourceKind::Image, 3);
  auto second = table.hold("main", ResourceKind::Image, 3);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(table.hold("main", ResourceKind::Image, 3)) << "places held count to the limit";
  EXPECT_TRUE(table.hold("main", ResourceKind::Menu, 1)) << "of their own kind only";
  EXPECT_TRUE(table.hold("second", ResourceKind::Image, 1)) << "and their own owner";
  EXPECT_EQ(table.count("main", ResourceKind::Image), 3u);

  const auto filled = table.fill(std::move(*first), std::make_shared<Picture>(Picture{5}));
  ASSERT_TRUE(filled);
  EXPECT_EQ((*table.get<Picture>("main", *filled, ResourceKind::Image))->width, 5);
  // Filling turns a held place into an entry without counting it twice: one added, one filled and
  // one still held make 3.
  EXPECT_EQ(table.count("main", ResourceKind::Image), 3u);

  // The document goes while its object is still being made: it is not kept for the next one.
  table.forget("main");
  EXPECT_EQ(table.count("main"), 0u);
  auto late = std::make_shared<Picture>();
  EXPECT_FALSE(table.fill(std::move(*second), late));
  EXPECT_EQ(late.use_count(), 1) << "the table kept the late object";
  EXPECT_EQ(table.count("main"), 0u);

  // A place let go unfilled (the work failed) is free again.
  {
    // The place lives as long as this variable; the end of the block gives it back, and the same
    // limit of 1 then admits a new hold.
    auto unused = table.hold("main", ResourceKind::Image, 1);
    ASSERT_TRUE(unused);
    EXPECT_FALSE(table.hold("main", ResourceKind::Image, 1));
  }
  EXPECT_TRUE(table.hold("main", ResourceKind::Image, 1));
}

TEST(ResourcesCommands, CloseTakesTheCallersOwnIdOnce) {
  ResourceTable table;
  const auto id = table.add("main", ResourceKind::Image, std::make_shared<Picture>());
  ResourcesCommands group(table);
  // The rows share one table and run in order: the first closes the id, so the second, with the
  // same arguments, must fail.
  const struct {
    Json arguments;
    bool ok;
    Json expected;
  } cases[] = {
      {{{"rid", id}}, true, nullptr},
      {{{"rid", id}}, false, "resource id is not valid"},
      {{{"rid", 12345u}}, false, "resource id is not valid"},
      {{{"rid", -1}},
       false,
       "invalid args `rid` for command `close`: invalid type: integer `-1`, expected u64"},
      {{{"rid", "1"}},
       false,
       "invalid args `rid` for command `close`: invalid type: string \"1\", expected u64"},
      {Json::object(), false,
       "invalid args `rid` for command `close`: command close missing required key rid"},
  };
  for (const auto& c : cases) {
    testing::ReplyRecorder recorder;
    // True means that the group knows the command, even when the reply is an error; an unknown
    // command such as `drop` gives false.
    ASSERT_TRUE(group.handle(recorder.call("close", c.arguments)));
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_EQ(recorder.outcomes[0].ok, c.ok) << c.arguments.dump();
    EXPECT_EQ(recorder.outcomes[0].value, c.expected) << c.arguments.dump();
  }
  testing::ReplyRecorder recorder;
  EXPECT_FALSE(group.handle(recorder.call("drop")));
}

}  // namespace
}  // namespace orvex::host
