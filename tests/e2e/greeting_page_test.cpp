#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/pointer.h"

namespace orvex::testing {
namespace {

using ::testing::Eq;

// Saves what the web view shows, for a person to look at after the run.
void saveSnapshot(WebKitWebView* view, AppHarness& app, const char* file) {
  cairo_surface_t* surface = nullptr;
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      +[](GObject* object, GAsyncResult* result, gpointer out) {
        *static_cast<cairo_surface_t**>(out) =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
      },
      static_cast<void*>(&surface));
  ASSERT_TRUE(app.waitUntil([&] { return surface != nullptr; }));
  cairo_surface_write_to_png(surface, file);
  cairo_surface_destroy(surface);
}

TEST(GreetingPageTest, LocalOriginServesThePageWithItsStylesAndLogos) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  EXPECT_THAT(app.eval("document.title"), Eq("\"Hearthwick App\""));
  ASSERT_TRUE(app.waitUntil(
      [&] { return app.eval("[...document.images].every(i => i.complete)") == "true"; }));
  // A broken image has no natural size; both logos decoded means both were served and sniffed
  // as images.
  EXPECT_THAT(app.eval("[...document.images].map(i => i.naturalWidth > 0 && i.naturalHeight > 0)"),
              Eq("[true,true]"));
  EXPECT_THAT(app.eval("[...document.images].map(i => new URL(i.src).pathname)"),
              Eq("[\"/assets/framework.svg\",\"/assets/javascript.svg\"]"));
  EXPECT_THAT(app.eval("getComputedStyle(document.querySelector('.container')).display"),
              Eq("\"flex\""));
  EXPECT_THAT(app.eval("getComputedStyle(document.querySelector('.logo')).height"), Eq("\"96px\""));
  EXPECT_THAT(app.eval("getComputedStyle(document.documentElement).backgroundColor"),
              Eq("\"rgb(246, 246, 246)\""));
  saveSnapshot(app.view(), app, "greeting-page.png");
}

// The dictionaries cost megabytes and a moment at start, so they wait for the person's first
// edit; the keys typed right after that moment must all arrive.
TEST(GreetingPageTest, SpellingIsSwitchedOnByTheFirstEditAndLosesNoKey) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  WebKitWebContext* context = webkit_web_view_get_context(app.view());
  EXPECT_FALSE(webkit_web_context_get_spell_checking_enabled(context));

  // Focus that is not an edit wakes nothing.
  app.eval("document.querySelector('button').focus()");
  app.pump(std::chrono::milliseconds(200));
  EXPECT_FALSE(webkit_web_context_get_spell_checking_enabled(context));

  const Json box = Json::parse(app.eval("(() => { const r = document.getElementById('greet-input')"
                                        ".getBoundingClientRect(); return [r.left + 10, r.top + "
                                        "r.height / 2]; })()"),
                               nullptr, false);
  ASSERT_TRUE(box.is_array());
  Pointer keys(app);
  keys.clickAt(GTK_WIDGET(app.view()), static_cast<int>(box[0].get<double>()),
               static_cast<int>(box[1].get<double>()));
  for (const char* key : {"w", "o", "r", "d"}) {
    keys.key(key, true);
    keys.key(key, false);
  }
  ASSERT_TRUE(app.waitUntil([&] {
    return app.eval("document.getElementById('greet-input').value") == "\"word\"";
  })) << app.eval("document.getElementById('greet-input').value");
  EXPECT_TRUE(webkit_web_context_get_spell_checking_enabled(context));
}

}  // namespace
}  // namespace orvex::testing
