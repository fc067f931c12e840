// The page's unread count as the desktop's dock sees it: launcher entry signals on a private
// session bus, the window's urgency hint on the X server, and the window's own title.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/attention.h"
#include "tests/e2e/support/session_bus.h"

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
constexpr const char* kAppUri = "application://com.kalmora.desktop.desktop";

// `count` starts at -1, so an entry that carries no count differs from one that says 0.
struct Shown {
  std::string appUri;
  gint64 count = -1;
  bool visible = false;
  bool operator==(const Shown&) const = default;
  friend void PrintTo(const Shown& s, std::ostream* out) {
    *out << s.appUri << " count " << s.count << (s.visible ? " shown" : " hidden");
  }
};

// Reads a launcher entry's properties as a dock does.
Shown shownFrom(const gchar* appUri, GVariant* properties) {
  Shown shown{.appUri = appUri};
  // g_variant_lookup leaves its target alone when the key is absent or has another type, so the
  // defaults survive.
  g_variant_lookup(properties, "count", "x", &shown.count);
  // "b" writes a gboolean, which is as wide as an int; a bool's address would be too small for it.
  gboolean visible = FALSE;
  g_variant_lookup(properties, "count-visible", "b", &visible);
  shown.visible = visible != FALSE;
  return shown;
}

// A dock on the private bus: it records every launcher entry update and can ask the sender of
// the last one for its entry.
class DockStandIn {
 public:
  explicit DockStandIn(const std::string& address) {
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // No sender is given, so an update from any connection on the bus counts. The callback runs
    // only while the main loop turns, which the test does by waiting or pumping.
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, nullptr, kInterface, "Update", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        +[](GDBusConnection*, const gchar* sender, const gchar* path, const gchar*, const gchar*,
            GVariant* parameters, gpointer self) {
          auto* dock = static_cast<DockStandIn*>(self);
          const gchar* appUri = nullptr;
          GVariant* properties = nullptr;
          // "&s" borrows the string from `parameters`, while "@a{sv}" returns a new reference that
          // must be released.
          g_variant_get(parameters, "(&s@a{sv})", &appUri, &properties);
          dock->updates.push_back(shownFrom(appUri, properties));
          g_variant_unref(properties);
          // query() calls back to this sender and path, so at least one update must have arrived
          // before it is used.
          dock->sender_ = sender;
          dock->path_ = path;
        },
        this, nullptr);
  }
  ~DockStandIn() {
    g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    g_object_unref(bus_);
  }

  // Asks the program for its entry, as a dock that starts now does; the answer arrives in
  // `answered` while the test turns the event loop (the program answers on the same one).
  void query() {
    // The call is asynchronous because the program answers on this same thread: a blocking call
    // would keep it from ever replying.
    g_dbus_connection_call(
        bus_, sender_.c_str(), path_.c_str(), kInterface, "Query", nullptr,
        G_VARIANT_TYPE("(sa{sv})"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        +[](GObject* bus, GAsyncResult* result, gpointer self) {
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
          if (reply == nullptr) {
            // A failed call still fills `answered`, with count -1, so the test fails on the
            // comparison instead of waiting on.
            static_cast<DockStandIn*>(self)->answered = Shown{};
            return;
          }
          const gchar* appUri = nullptr;
          GVariant* properties = nullptr;
          g_variant_get(reply, "(&s@a{sv})", &appUri, &properties);
          static_cast<DockStandIn*>(self)->answered = shownFrom(appUri, properties);
          g_variant_unref(properties);
          g_variant_unref(reply);
        },
        this);
  }

  std::optional<Shown> answered;
  std::vector<Shown> updates;

 private:
  GDBusConnection* bus_ = nullptr;
  guint subscription_ = 0;
  std::string sender_;
  std::string path_;
};

class UnreadCountTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app.waitForLoad()); }

  void title(const std::string& text) {
    // dump() quotes and escapes the text as a JavaScript string literal.
    app.eval("document.title = " + Json(text).dump() + "; true");
  }

  // The order of these members matters. The bus must exist before anything connects to it, and the
  // dock must be listening before the program starts, or it could miss the first update.
  // Destruction runs the other way round, so the bus goes last.
  PrivateSessionBus bus;
  DockStandIn dock{bus.address()};
  AppHarness app{{.url = "orvex://localhost/"}};
};

TEST_F(UnreadCountTest, TheTitlesCountReachesTheDockAndTheWindowKeepsItsTitle) {
  title("(3) Orvex");
  ASSERT_TRUE(app.waitUntil([&] { return !dock.updates.empty(); }, 5s));
  EXPECT_THAT(dock.updates, ElementsAre(Shown{kAppUri, 3, true}));
  EXPECT_STREQ(gtk_window_get_title(app.mainWindow().window), "Orvex");
  // A dock that starts later asks for it.
  dock.query();
  // A second longer than the call's own 5000 ms timeout, so a missing answer is reported as a
  // failed reply first.
  ASSERT_TRUE(app.waitUntil([&] { return dock.answered.has_value(); }, 6s));
  EXPECT_EQ(*dock.answered, (Shown{kAppUri, 3, true}));

  // A title without a number counts as 0 and hides the badge.
  title("Orvex");
  ASSERT_TRUE(app.waitUntil([&] { return dock.updates.size() == 2; }, 5s));
  EXPECT_EQ(dock.updates.back(), (Shown{kAppUri, 0, false}));
}

TEST_F(UnreadCountTest, AFlickeringTitleReachesTheDockAFewTimesAndEndsAtItsLastCount) {
  const auto start = std::chrono::steady_clock::now();
  // 200 steps at 5 ms take about a second or more, far faster than updates may go out.
  app.eval(
      "window.n = 0;"
      "window.flicker = setInterval(() => { document.title = '(' + (++n) + ') Orvex';"
      "  if (n === 200) clearInterval(flicker); }, 5); true");
  ASSERT_TRUE(app.waitUntil(
      [&] { return !dock.updates.empty() && dock.updates.back().count == 200; }, 10s));
  // Taken before the pump below, so the bound covers only the time until 200 arrived. With 1100
  // ms, 1100 / 500 gives 2, and at most 4 updates are allowed.
  const auto took = std::chrono::steady_clock::now() - start;
  // Longer than the half second between updates, so a late one would still be seen by the checks
  // below.
  app.pump(700ms);

  // One update at once, then at most one every half second.
  EXPECT_LE(dock.updates.size(), 2 + std::size_t(took / 500ms)) << "in " << (took / 1ms) << " ms";
  EXPECT_EQ(dock.updates.back(), (Shown{kAppUri, 200, true}));
}

TEST_F(UnreadCountTest, AGrowingCountAsksForAttentionOnlyWhileTheWindowIsNotFocused) {
  GtkWindow* main = app.mainWindow().window;
  gtk_window_present(main);
  // The window must be active before the count grows, or the hint would rightly appear.
  ASSERT_TRUE(app.waitUntil([&] { return gtk_window_is_active(main) != FALSE; }));
  title("(1) Orvex");
  ASSERT_TRUE(app.waitUntil([&] { return dock.updates.size() == 1; }, 5s));
  // The absence of a hint cannot be waited for, so the loop turns a while to give a wrong one time
  // to show.
  app.pump(200ms);
  EXPECT_FALSE(asksForAttention(main)) << "the person is looking at the window";

  // A second window of the same process takes the focus, leaving the main one inactive.
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show_all(other);
  gtk_window_present(GTK_WINDOW(other));
  ASSERT_TRUE(app.waitUntil([&] { return gtk_window_is_active(main) == FALSE; }));
  // Lets the half second since the last update pass, so the next one need not be held back.
  app.pump(600ms);
  // The count falls from 1 to 0 while the window is inactive: the dock is told, but no hint may
  // follow.
  title("(0) Orvex");
  ASSERT_TRUE(app.waitUntil([&] { return dock.updates.size() == 2; }, 5s));
  app.pump(200ms);
  EXPECT_FALSE(asksForAttention(main)) << "fewer unread items are no news";

  app.pump(600ms);
  // Now the count grows from 0 to 2 with the window still inactive, the one case here that must
  // raise the hint.
  title("(2) Orvex");
  ASSERT_TRUE(app.waitUntil([&] { return dock.updates.size() == 3; }, 5s));
  EXPECT_TRUE(app.waitUntil([&] { return asksForAttention(main); }, 2s));

  // Focusing the window again must clear the hint without any change of the title.
  gtk_window_present(main);
  ASSERT_TRUE(app.waitUntil([&] { return gtk_window_is_active(main) != FALSE; }));
  EXPECT_TRUE(app.waitUntil([&] { return !asksForAttention(main); }, 2s));
  gtk_widget_destroy(other);
}

// Uses no fixture, since that would start a private bus. The absent address has to be set before
// the harness starts the program.
TEST(UnreadCount, WithoutASessionBusTheTitleChangesNothingElse) {
  useSessionBus(absentSessionBus());
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  app.eval("document.title = '(3) Orvex'; true");
  app.pump(300ms);
  // eval gives the result as JSON, hence the inner quotes. The page keeps its own title while the
  // window's stays "Orvex".
  EXPECT_EQ(app.eval("document.title"), "\"(3) Orvex\"");
  EXPECT_STREQ(gtk_window_get_title(app.mainWindow().window), "Orvex");
}

}  // namespace
}  // namespace orvex::testing
