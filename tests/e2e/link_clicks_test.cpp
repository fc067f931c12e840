// Link clicks as a user makes them: the real pointer and keyboard through the X server's test
// extension, so that the modifier state of each click is the server's, and the opener's launcher
// records what would have opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <ranges>
#include <string>
#include <vector>

#include "tests/e2e/support/app_harness.h"
#include "tests/e2e/support/loopback_server.h"
#include "tests/e2e/support/pointer.h"

namespace orvex::opener {

// A failed comparison shows what the launcher was asked, not the record's bytes.
void PrintTo(const LaunchRecord& record, std::ostream* out) {
  *out << (record.action == LaunchRecord::Action::Open ? "open" : "reveal");
  for (const std::string& target : record.targets) *out << " \"" << target << "\"";
  if (record.program) *out << " with \"" << *record.program << "\"";
}

}  // namespace orvex::opener

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using opener::LaunchRecord;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::IsEmpty;

LaunchRecord opened(const std::string& url) {
  return {LaunchRecord::Action::Open, {url}, std::nullopt};
}

// Lets go of every key it pressed, so that a failed step never leaves a modifier held down for
// the clicks that follow.
class HeldKeys {
 public:
  HeldKeys(Pointer& pointer, const std::vector<std::string>& keys) : pointer_(pointer) {
    for (const std::string& key : keys) {
      pointer_.key(key.c_str(), true);
      down_.push_back(key);
    }
  }
  ~HeldKeys() {
    for (const std::string& key : std::views::reverse(down_)) pointer_.key(key.c_str(), false);
  }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  Pointer& pointer_;
  std::vector<std::string> down_;
};

// Clicks `button` (the main one unless said) on the centre of the element that `selector`
// finds, with `keys` (X key names) held.
void clickElement(AppHarness& app, const std::string& selector,
                  const std::vector<std::string>& keys = {}, int button = 1) {
  const std::string box =
      app.eval("(() => { const r = document.querySelector(" + Json(selector).dump() +
               ").getBoundingClientRect();"
               " return [r.left + r.width / 2, r.top + r.height / 2]; })()");
  const Json centre = Json::parse(box, nullptr, false);
  ASSERT_TRUE(centre.is_array()) << selector << ": " << box;
  Pointer pointer(app);
  pointer.moveTo(GTK_WIDGET(app.view()), static_cast<int>(centre[0].get<double>()),
                 static_cast<int>(centre[1].get<double>()));
  HeldKeys held(pointer, keys);
  pointer.button(button, true);
  pointer.button(button, false);
}

// Activates the element that `selector` finds from the keyboard.
void pressEnterOn(AppHarness& app, const std::string& selector) {
  app.eval("document.querySelector(" + Json(selector).dump() + ").focus(); true");
  Pointer pointer(app);
  pointer.key("Return", true);
  pointer.key("Return", false);
}

// The page's own window listener, added after the opener's start script (which runs when the
// document is created), so it sees each click after the opener has decided: it notes the link,
// the button, the modifiers and whether the click was cancelled by then.
constexpr const char* kClickNotes = R"(
  window.clickNotes = [];
  addEventListener('click', e => {
    const link = e.target.closest('a');
    clickNotes.push({link: link && link.id, button: e.button, ctrl: e.ctrlKey, shift: e.shiftKey,
                     alt: e.altKey, meta: e.metaKey, cancelled: e.defaultPrevented});
    if (window.keepPage && link && link.closest('#fixtures') && !link.target) e.preventDefault();
  });
  true)";

struct ClickNote {
  std::string link;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool meta = false;
  bool cancelled = false;
};

Json noteJson(const ClickNote& n) {
  return {{"link", n.link}, {"button", 0},    {"ctrl", n.ctrl},          {"shift", n.shift},
          {"alt", n.alt},   {"meta", n.meta}, {"cancelled", n.cancelled}};
}

bool holds(const std::vector<std::string>& keys, const char* key) {
  return std::ranges::find(keys, key) != keys.end();
}

// Links added to the greeting page. Only that page is served by the local origin, so the cases
// live in its document; the base address gives the relative link an http address to resolve to.
constexpr const char* kFixtures = R"(
  const base = document.createElement('base');
  base.href = 'https://example.com/docs/';
  document.head.append(base);
  const box = document.createElement('div');
  box.id = 'fixtures';
  box.style = 'position: fixed; left: 0; top: 0; width: 240px; display: flex;'
            + ' flex-direction: column; background: #fff; z-index: 10';
  const links = [
    ['plain', 'https://example.com/plain', ''],
    ['blank', 'https://example.com/blank', '_blank'],
    ['upper', 'https://example.com/upper', '_BLANK'],
    ['named', 'https://example.com/named', 'elsewhere'],
    ['file', 'file:///etc/hostname', '_blank'],
    ['script', 'javascript:void 0', '_blank'],
    ['local', 'orvex://localhost/index.html', '_blank'],
    ['mail', 'mailto:someone@example.com?subject=Hi there', '_blank'],
    ['tel', 'tel:+1-555-0100', '_blank'],
    ['bare', 'https://example.com', ''],
    ['messy', 'HTTPS://Example.COM:443/a b/../c?q=1 2#f g', '_blank'],
    ['relative', '../guide/page?q=a b', '_blank'],
    ['guarded', 'https://example.com/guarded', '_blank'],
    ['captured', 'https://example.com/captured', '_blank'],
  ];
  for (const [id, href, target] of links) {
    const a = document.createElement('a');
    Object.assign(a, {id, href, target, textContent: id});
    box.append(a);
  }
  // The pointer lands on an element inside this link.
  box.querySelector('#captured').innerHTML = '<b>captured</b>';
  document.body.append(box);
  document.querySelector('#guarded').addEventListener('click', e => e.preventDefault());
  document.addEventListener('click', e => {
    if (e.target.closest('#captured')) e.preventDefault();
  }, true);
  window.keepPage = true;
  true)";

class LinkClicks : public ::testing::Test {
 protected:
  // The clicks the page noted since the last call, once there is one.
  Json takeNotes(AppHarness& app) {
    app.waitUntil([&] { return app.eval("clickNotes.length") != "0"; }, 10s);
    return Json::parse(app.eval("clickNotes.splice(0)"), nullptr, false);
  }

  std::vector<LaunchRecord> recordsOnceThereAre(AppHarness& app, std::size_t count) {
    app.waitUntil([&] { return app.launcher().records().size() >= count; }, 10s);
    return app.launcher().records();
  }
};

TEST_F(LinkClicks, EitherLogoOfTheGreetingPageIsHandedOutAndThePageStays) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_THAT(app.eval(kClickNotes), Eq("true"));
  ASSERT_TRUE(app.waitUntil(
      [&] { return app.eval("[...document.images].every(i => i.complete)") == "true"; }));

  // The images inside the links are what the pointer lands on.
  clickElement(app, "img.framework");
  EXPECT_THAT(takeNotes(app), Eq(Json::array({noteJson({.link = "", .cancelled = true})})));
  EXPECT_THAT(recordsOnceThereAre(app, 1), ElementsAre(opened("https://orvex.cloud/")));

  clickElement(app, "img.vanilla");
  EXPECT_THAT(takeNotes(app), Eq(Json::array({noteJson({.link = "", .cancelled = true})})));
  EXPECT_THAT(recordsOnceThereAre(app, 2),
              ElementsAre(opened("https://orvex.cloud/"),
                          opened("https://developer.mozilla.org/en-US/docs/Web/JavaScript")));

  app.pump(500ms);
  EXPECT_THAT(app.eval("Array.isArray(window.clickNotes)"), Eq("true")) << "the document changed";
  EXPECT_STREQ(webkit_web_view_get_uri(app.view()), "orvex://localhost/");
  EXPECT_THAT(visibleToplevels(), Eq(1u));
}

TEST_F(LinkClicks, LocalLinksAreHandedOutByTargetAndModifiersAsTheirSerialisedAddress) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_THAT(app.eval(kClickNotes), Eq("true"));
  ASSERT_THAT(app.eval(kFixtures), Eq("true"));

  struct Case {
    const char* link;
    std::vector<std::string> keys;         // held during the click
    std::optional<std::string> handedOut;  // what the launcher receives, if anything
    bool cancelledByPage = false;
    bool byKeyboard = false;  // activated with Return instead of the pointer
    // Handed out by the window's own handling of new windows, the link script having left it.
    bool byWindow = false;
  };
  const Case cases[] = {
      {"blank", {}, "https://example.com/blank"},
      {"plain", {}, std::nullopt},
      {"plain", {"Control_L"}, "https://example.com/plain"},
      {"plain", {"Shift_L"}, "https://example.com/plain"},
      {"blank", {"Alt_L"}, std::nullopt},
      {"plain", {"Control_L", "Alt_L"}, std::nullopt},
      {"plain", {"Shift_L", "Alt_L"}, std::nullopt},
      {"upper", {}, "https://example.com/upper", false, false, true},
      {"upper", {"Control_L"}, "https://example.com/upper"},
      {"upper", {"Shift_L"}, "https://example.com/upper"},
      {"named", {}, "https://example.com/named", false, false, true},
      {"named", {"Shift_L"}, "https://example.com/named"},
      {"file", {}, std::nullopt},
      {"file", {"Control_L"}, std::nullopt},
      {"script", {}, std::nullopt},
      // The local origin here is orvex://localhost/, a scheme that is not handed out.
      {"local", {}, std::nullopt},
      {"mail", {}, "mailto:someone@example.com?subject=Hi%20there"},
      {"tel", {}, "tel:+1-555-0100"},
      {"bare", {"Control_L"}, "https://example.com/"},
      {"messy", {}, "https://example.com/c?q=1%202#f%20g"},
      {"relative", {}, "https://example.com/guide/page?q=a%20b"},
      {"guarded", {}, std::nullopt, true},
      {"captured", {"Control_L"}, std::nullopt, true},
      {"blank", {}, "https://example.com/blank", false, true},
      {"plain", {}, std::nullopt, false, true},
  };
  std::vector<LaunchRecord> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + (c.byKeyboard ? " by keyboard" : "") + " with " +
                 ::testing::PrintToString(c.keys));
    const std::string selector = std::string("#") + c.link;
    if (c.byKeyboard) {
      pressEnterOn(app, selector);
    } else {
      clickElement(app, selector, c.keys);
    }
    // The click arrived with exactly the keys held, and was cancelled only by the opener or the
    // page. Links without a target are then cancelled by the page's own window listener, which
    // keeps the page for the next case but comes too late to stop a hand-out; the others go on
    // to the host's handling of new windows, which hands out only what the person asked for.
    EXPECT_THAT(takeNotes(app),
                Eq(Json::array({noteJson({
                    .link = c.link,
                    .ctrl = holds(c.keys, "Control_L"),
                    .shift = holds(c.keys, "Shift_L"),
                    .alt = holds(c.keys, "Alt_L"),
                    .cancelled = (c.handedOut.has_value() && !c.byWindow) || c.cancelledByPage,
                })})));
    if (c.handedOut) {
      expected.push_back(opened(*c.handedOut));
      // Every earlier click that should have opened nothing has had its chance to arrive here.
      EXPECT_THAT(recordsOnceThereAre(app, expected.size()), Eq(expected));
    }
  }
  app.pump(300ms);
  EXPECT_THAT(app.launcher().records(), Eq(expected));
  EXPECT_STREQ(webkit_web_view_get_uri(app.view()), "orvex://localhost/");
  EXPECT_THAT(visibleToplevels(), Eq(1u));
}

// Under X11, WebKitGTK reports no Meta modifier for a real click: the Super (Windows) key arrives
// as no modifier at all and Meta_L shares its modifier with Alt. So these clicks are dispatched
// by the page with the modifier set; the last one, without it, shows that such a click does
// reach the opener's listener.
TEST_F(LinkClicks, MetaClicksAreNeverHandedOut) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_THAT(app.eval(kClickNotes), Eq("true"));
  ASSERT_THAT(app.eval(kFixtures), Eq("true"));
  struct Case {
    const char* link;
    const char* init;
    bool handedOut;
  };
  const Case cases[] = {
      {"blank", "{metaKey: true}", false},
      {"upper", "{metaKey: true, ctrlKey: true}", false},
      {"plain", "{metaKey: true, shiftKey: true}", false},
      {"mail", "{metaKey: true}", false},
      {"blank", "{}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + " " + c.init);
    app.eval("document.querySelector('#" + std::string(c.link) +
             "').dispatchEvent(new MouseEvent('click', Object.assign({bubbles: true, cancelable:"
             " true, composed: true, button: 0}, " +
             c.init + "))); true");
    const Json notes = takeNotes(app);
    ASSERT_THAT(notes.size(), Eq(1u));
    EXPECT_THAT(notes[0]["cancelled"], Eq(Json(c.handedOut)));
  }
  EXPECT_THAT(recordsOnceThereAre(app, 1), ElementsAre(opened("https://example.com/blank")));
}

// The service's own pages are remote: the opener refuses them every call, so what the person
// asks to open elsewhere is handed out by the window itself, once a press, and the page stays.
TEST_F(LinkClicks, ThePersonsLinkRequestsOnARemotePageAreHandedOutOnceEach) {
  LoopbackServer server;
  server.serve("/", {"text/html", R"page(<!doctype html><title>remote</title>
    <body style="display: flex; flex-direction: column; width: 200px">
    <a id=blank href="/followed-blank" target=_blank>blank</a>
    <a id=plain href="/followed-plain">plain</a>
    <a id=mail href="mailto:someone@example.com" target=_blank>mail</a>
    <a id=mailHere href="mailto:other@example.com">mail here</a>
    <a id=tel href="tel:+1-555-0100">tel</a>
    <a id=unknown href="sms:+1-555-0100">unknown</a>
    <a id=file href="file:///etc/hostname" target=_blank>file</a>
    <button id=opens onclick="window.open('/opened')">opens</button>
    <button id=floods onclick="for (let i = 0; i < 5; ++i) window.open('/flood' + i)">floods</button>
    <button id=mails onclick="for (let i = 0; i < 5; ++i) location = 'mailto:x' + i + '@example.com'">
      mails</button>
    <script>
      window.sameDocument = true;
      window.refusals = [];
      addEventListener('unhandledrejection', e => refusals.push(String(e.reason)));
    </script>)page"});
  AppHarness app({.url = server.url("/")});
  ASSERT_TRUE(app.waitForLoad());

  struct Case {
    const char* element;
    std::vector<std::string> keys;
    int button = 1;
    std::optional<std::string> handedOut;
    bool byKeyboard = false;
  };
  const Case cases[] = {
      {"blank", {}, 1, server.url("/followed-blank")},
      {"plain", {"Control_L"}, 1, server.url("/followed-plain")},
      {"plain", {"Shift_L"}, 1, server.url("/followed-plain")},
      {"plain", {}, 2, server.url("/followed-plain")},
      {"blank", {}, 2, server.url("/followed-blank")},
      {"mail", {}, 1, "mailto:someone@example.com"},
      {"mailHere", {}, 1, "mailto:other@example.com"},
      {"tel", {}, 1, "tel:+1-555-0100"},
      {"unknown", {}, 1, std::nullopt},
      {"file", {}, 1, std::nullopt},
      {"opens", {}, 1, server.url("/opened")},
      {"floods", {}, 1, server.url("/flood0")},
      // The engine keeps only the last of the assignments made in one go.
      {"mails", {}, 1, "mailto:x4@example.com"},
      {"blank", {}, 1, server.url("/followed-blank"), true},
  };
  std::vector<LaunchRecord> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " with button " + std::to_string(c.button) + " and " +
                 ::testing::PrintToString(c.keys) + (c.byKeyboard ? " by keyboard" : ""));
    const std::string selector = std::string("#") + c.element;
    if (c.byKeyboard) {
      pressEnterOn(app, selector);
    } else {
      clickElement(app, selector, c.keys, c.button);
    }
    if (c.handedOut) {
      expected.push_back(opened(*c.handedOut));
      // Every earlier click that should have opened nothing has had its chance to arrive here.
      EXPECT_THAT(recordsOnceThereAre(app, expected.size()), Eq(expected));
    }
  }

  // Without a press of the person's, a script opens nothing, and a call of its own to the opener
  // is refused as before.
  app.eval("open('/unasked'); location = 'mailto:unasked@example.com'; true");
  app.eval("__HOST__.opener.openUrl('https://example.com/'); true");
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("refusals.length") == "1"; }, 10s));
  EXPECT_THAT(app.eval("refusals[0]"),
              Eq(R"("Command plugin:opener|open_url not allowed by ACL")"));
  app.pump(500ms);
  EXPECT_THAT(app.launcher().records(), Eq(expected));
  EXPECT_THAT(app.eval("window.sameDocument === true"), Eq("true"));
  EXPECT_STREQ(webkit_web_view_get_uri(app.view()), server.url("/").c_str());
  EXPECT_THAT(server.requests(), ElementsAre("/"));
  EXPECT_THAT(visibleToplevels(), Eq(1u));
}

// A page of another origin that lays the greeting page over itself must not get the user's
// clicks turned into the greeting page's actions. A local page framing it keeps it working,
// which also shows that the click below lands on the logo.
TEST_F(LinkClicks, TheGreetingPageFramedByAnotherOriginOffersNothingToClick) {
  AppHarness app({.url = "orvex://localhost/"});
  ASSERT_TRUE(app.waitForLoad());
  ASSERT_TRUE(app.waitUntil(
      [&] { return app.eval("[...document.images].every(i => i.complete)") == "true"; }));
  const Json logo = Json::parse(
      app.eval("(() => { const r = document.querySelector('img.framework').getBoundingClientRect();"
               " return [r.left + r.width / 2, r.top + r.height / 2]; })()"),
      nullptr, false);
  ASSERT_TRUE(logo.is_array());
  const auto clickLogoPlace = [&] {
    Pointer(app).clickAt(GTK_WIDGET(app.view()), static_cast<int>(logo[0].get<double>()),
                         static_cast<int>(logo[1].get<double>()));
  };
  // The greeting page again, filling the view from a frame of its own origin.
  constexpr const char* kCover = R"(
    <style>html, body { margin: 0; height: 100%; overflow: hidden }
      iframe { position: fixed; inset: 0; width: 100vw; height: 100vh; border: 0 }</style>
    <iframe src="orvex://localhost/" onload="window.frameLoaded = true"></iframe>)";

  app.eval("document.body.insertAdjacentHTML('beforeend', " + Json(kCover).dump() + "); true");
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("window.frameLoaded === true") == "true"; }));
  app.pump(500ms);
  clickLogoPlace();
  EXPECT_THAT(recordsOnceThereAre(app, 1), ElementsAre(opened("https://orvex.cloud/")));

  LoopbackServer server;
  server.serve("/", {"text/html", std::string("<!doctype html><title>cover</title>") + kCover});
  webkit_web_view_load_uri(app.view(), server.url("/").c_str());
  ASSERT_TRUE(app.waitUntil([&] { return app.eval("document.title") == "\"cover\""; }));
  // A stopped frame never fires its load event: give a frame that does load the time to.
  app.waitUntil([&] { return app.eval("window.frameLoaded === true") == "true"; }, 5s);
  app.pump(500ms);
  clickLogoPlace();
  app.pump(1500ms);
  EXPECT_THAT(app.launcher().records(), ElementsAre(opened("https://orvex.cloud/")));
  EXPECT_THAT(app.eval("document.title"), Eq("\"cover\""));
  EXPECT_THAT(visibleToplevels(), Eq(1u));
}

}  // namespace
}  // namespace orvex::testing
