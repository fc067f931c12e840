// The Windows page side (the fetch relay, the bridge scripts, the link script, the frame guard)
// and the answers of the local origin and the command channel, on a real Chromium engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/builtin/editing_keys.h"
#include "tests/chromium/support/chromium_harness.h"
#include "tests/e2e/support/call_outcome.h"
#include "tests/unit/host/temp_folder.h"
#include "tools/png_io.h"

namespace orvex::embedded {
std::string_view host_drop_relay_script();
}  // namespace orvex::embedded

namespace orvex::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::Eq;
using ::testing::HasSubstr;

constexpr char kLocal[] = "http://orvex.localhost/";
constexpr char kRemote[] = "https://orvex.cloud/";
constexpr char kRefused[] = R"(["err","Command greet not allowed by ACL"])";
constexpr char kGreeted[] = R"(["ok","Hello, frame! You've been greeted from C++!"])";

// A frame that makes one call and reports its outcome to its parent, or that it has no bridge.
constexpr char kReportingFrame[] = R"(<!doctype html><script>
  if (typeof __HOST__ === 'undefined') parent.postMessage(JSON.stringify('no bridge'), '*');
  __HOST__.core.invoke('greet', {name: 'frame'}).then(v => ['ok', v], e => ['err', e])
    .then(r => parent.postMessage(JSON.stringify(r), '*'));
</script>)";

// The outcome reported by the frame that `addFrame` puts into the page.
std::string frameOutcome(const std::string& addFrame) {
  return "return await new Promise(done => {"
         "  addEventListener('message', e => done(JSON.parse(e.data)), {once: true});"
         "  const f = document.createElement('iframe');" +
         addFrame +
         "  document.body.append(f);"
         "  setTimeout(() => done('no reply'), 10000);"
         "});";
}

std::map<std::string, ServedPage> servedPages() {
  return {
      {kRemote, {.body = "<!doctype html><title>remote</title><body>remote</body>"}},
      {"https://orvex.cloud/framing-local",
       {.body = R"(<!doctype html><body><iframe src="http://orvex.localhost/"></iframe>)"}},
      {"https://frames.example/frame", {.body = kReportingFrame}},
      {"https://orvex.cloud/editing",
       {.body = "<!doctype html><textarea id=t></textarea><script>var keys = [];"
                "addEventListener('keydown', e => keys.push('down ' + e.key));"
                "addEventListener('keyup', e => keys.push('up ' + e.key));</script>"}},
      {"https://orvex.cloud/strict",
       {.body = "<!doctype html><title>strict</title>",
        .extraHeaders = {{"Content-Security-Policy", "default-src 'self'"}}}},
  };
}

// What a page's calls get, by where the calling document comes from.
TEST(WindowsPageSide, CallsAreJudgedByTheCallingDocumentsOrigin) {
  const struct {
    const char* name;
    const char* page;
    std::string script;
    std::string outcome;
  } cases[] = {
      {"the local page", kLocal, outcomeOf("__HOST__.core.invoke('greet', {name: 'frame'})"),
       kGreeted},
      {"the local page, a built-in group", kLocal,
       outcomeOf("__HOST__.core.invoke('plugin:app|version')"), R"(["ok","0.1.0"])"},
      {"a remote page", kRemote, outcomeOf("__HOST__.core.invoke('greet', {name: 'x'})"), kRefused},
      {"a remote page, a built-in group", kRemote,
       outcomeOf("__HOST__.core.invoke('plugin:app|version')"),
       R"(["err","Command plugin:app|version not allowed by ACL"])"},
      {"a remote page dressed up as the local one", kRemote,
       "Object.defineProperty(window, 'origin', {value: 'http://orvex.localhost'});"
       "history.replaceState(null, '', '/http://orvex.localhost/');" +
           outcomeOf("__HOST__.core.invoke('greet', {name: 'x'})"),
       kRefused},
      {"a frame of another origin in the local page", kLocal,
       frameOutcome("f.src = 'https://frames.example/frame';"), kRefused},
      {"a frame of another origin in a remote page", kRemote,
       frameOutcome("f.src = 'https://frames.example/frame';"), kRefused},
      {"a sandboxed frame of another origin in the local page", kLocal,
       frameOutcome("f.sandbox = 'allow-scripts'; f.src = 'https://frames.example/frame';"),
       kRefused},
      // The engine starts such a frame in a process of its own with its document already there,
      // so no document-start script can come before the page's own: it has no bridge at all.
      {"a sandboxed srcdoc frame in the local page", kLocal,
       frameOutcome("f.sandbox = 'allow-scripts'; f.srcdoc = " + Json(kReportingFrame).dump() +
                    ";"),
       R"("no bridge")"},
      {"a data: frame in the local page", kLocal,
       frameOutcome("f.src = 'data:text/html,' + encodeURIComponent(" +
                    Json(kReportingFrame).dump() + ");"),
       kRefused},
      // The relay's requests fall under the page's own policy; every call settles at once with
      // the cause.
      {"calls from a page whose policy leaves the channel out", "https://orvex.cloud/strict",
       "const calls = Array.from({length: 20}, (_, i) => "
       "  __HOST__.core.invoke('greet', {name: 'n' + i}).then(v => v, e => e));"
       "return [...new Set(await Promise.all(calls))];",
       R"x(["the page's content security policy does not allow calls to the host (connect-src)"])x"},
      {"a srcdoc frame of the local page's own origin", kLocal,
       frameOutcome("f.srcdoc = " + Json(kReportingFrame).dump() + ";"), kGreeted},
  };
  ChromiumHarness browser(kLocal, servedPages());
  for (const auto& c : cases) {
    ASSERT_TRUE(browser.visit(c.page)) << c.name;
    EXPECT_THAT(browser.run(c.script), Eq(c.outcome)) << c.name;
  }
}

// What reaches the person from a page: the greeting, links opened elsewhere, no new windows.
TEST(WindowsPageSide, ThePageActsThroughTheRealEngine) {
  ChromiumHarness browser(kLocal, servedPages());
  const struct {
    const char* name;
    std::function<void()> check;
  } cases[] = {
      {"the greeting page renders with its colours",
       [&] {
         ASSERT_THAT(browser.run("await Promise.all([...document.images].map(i => i.decode()));"
                                 "return document.title;"),
                     Eq(R"("Hearthwick App")"));
         auto png = browser.standIn().screenshot();
         ASSERT_TRUE(png) << png.error();
         auto image = tools::decodePng(*png);
         ASSERT_TRUE(image) << image.error();
         EXPECT_EQ(image->width, 1280);
         EXPECT_EQ(image->height, 820);
         auto pixel = [&](int x, int y) {
           const auto* p = &image->pixels[(static_cast<std::size_t>(y) * image->width + x) * 4];
           return std::vector<int>{p[0], p[1], p[2]};
         };
         // The page's background, and its dark text somewhere.
         EXPECT_THAT(pixel(2, 2), Eq(std::vector<int>{246, 246, 246}));
         std::size_t dark = 0;
         for (int y = 0; y < image->height; ++y) {
           for (int x = 0; x < image->width; ++x) {
             const auto p = pixel(x, y);
             if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++dark;
           }
         }
         EXPECT_GT(dark, 100u);
       }},
      {"greet through the form, typed and clicked",
       [&] {
         browser.click("#greet-input");
         browser.type("Ann <b>");
         browser.click("#greet-form button");
         EXPECT_THAT(browser.run("for (let i = 0; i < 200; ++i) {"
                                 "  const t = document.querySelector('#greet-msg').textContent;"
                                 "  if (t) return t;"
                                 "  await new Promise(r => setTimeout(r, 50));"
                                 "}"
                                 "return 'nothing shown';"),
                     Eq(R"("Hello, Ann <b>! You've been greeted from C++!")"));
       }},
      {"a target=_blank link goes to the launcher",
       [&] {
         browser.click("a[href='https://orvex.cloud/']");
         ASSERT_TRUE(browser.launcher().waitForRecords(1, 10s));
         EXPECT_THAT(browser.launcher().records().front().targets,
                     Eq(std::vector<std::string>{"https://orvex.cloud/"}));
         EXPECT_THAT(browser.run("return location.href;"), Eq(R"("http://orvex.localhost/")"));
       }},
      {"window.open opens nothing",
       [&] {
         const std::size_t before = browser.standIn().refusedWindows();
         // From a press of the person's, which the engine's popup blocker lets through.
         browser.run(R"(const b = document.createElement('button');
                        b.id = 'opener';
                        b.style = 'position: fixed; left: 0; top: 0; width: 80px; height: 40px';
                        b.onclick = () => { window.opened = open('https://frames.example/frame'); };
                        document.body.append(b);)");
         browser.click("#opener");
         EXPECT_THAT(browser.run("for (let i = 0; i < 100 && !('opened' in window); ++i)"
                                 "  await new Promise(r => setTimeout(r, 50));"
                                 "for (let i = 0; i < 100 && opened && !opened.closed; ++i)"
                                 "  await new Promise(r => setTimeout(r, 50));"
                                 "return 'opened' in window && (!opened || opened.closed);"),
                     Eq("true"));
         EXPECT_EQ(browser.standIn().refusedWindows(), before + 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(browser.visit(kLocal));
    c.check();
  }
}

TEST(WindowsPageSide, ALocalPageFramedByAnotherOriginOffersNothing) {
  ChromiumHarness browser("https://orvex.cloud/framing-local", servedPages());
  // The frame is stopped at its start; its process is attached a moment after the page's load,
  // later still on a busy machine.
  const char* probe =
      "Promise.all([document.documentElement === null, Promise.race(["
      "  __HOST__.core.invoke('greet', {name: 'x'}).then(() => 'answered', () => 'refused'),"
      "  new Promise(r => setTimeout(() => r('nothing'), 1500))])])";
  auto inside = browser.standIn().evaluateInFrame(kLocal, probe);
  for (int tries = 0; !inside && tries < 40; ++tries) {
    std::this_thread::sleep_for(250ms);
    inside = browser.standIn().evaluateInFrame(kLocal, probe);
  }
  ASSERT_TRUE(inside) << inside.error();
  EXPECT_THAT(inside->dump(), Eq(R"([true,"nothing"])"));
}

// The window menu's editing items, as the engine takes them: paste included, which a page's
// script may not do.
TEST(WindowsPageSide, TheMenusEditingItemsActOnTheFocusedFieldAsTheirKeysDo) {
  ChromiumHarness browser("https://orvex.cloud/editing", servedPages());
  ASSERT_THAT(browser.run("t.focus(); return document.activeElement.id;"), Eq("\"t\""));
  browser.type("hello");
  auto choose = [&](host::PredefinedItem item) {
    for (const host::DevToolsCall& call : host::editingKeyEvents(item)) {
      const auto sent = browser.standIn().pageCommand(call.method, call.params);
      ASSERT_TRUE(sent) << sent.error();
    }
  };
  using P = host::PredefinedItem;
  const struct {
    P item;
    const char* field;  // [value, selection start, selection end] afterwards
  } steps[] = {
      {P::SelectAll, R"(["hello",0,5])"},
      {P::Copy, R"(["hello",0,5])"},
      {P::Cut, R"(["",0,0])"},
      {P::Undo, R"(["hello",0,5])"},
      {P::Redo, R"(["",0,0])"},
      {P::Paste, R"(["hello",5,5])"},
      {P::Paste, R"(["hellohello",10,10])"},
  };
  for (const auto& step : steps) {
    choose(step.item);
    EXPECT_THAT(browser.run("return [t.value, t.selectionStart, t.selectionEnd];"), Eq(step.field))
        << static_cast<int>(step.item);
  }
  EXPECT_THAT(browser.run("return document.execCommand('paste');"), Eq("false"));
  // Each item is one nameless key, down and up.
  EXPECT_THAT(browser.run("return keys.filter(k => k === 'down ' || k === 'up ').length;"),
              Eq("14"));
  EXPECT_TRUE(host::editingKeyEvents(P::Fullscreen).empty());
}

// The drop relay over a recording stand-in for the web view's port, which Chromium has not: each
// report as [step, x, y in CSS pixels, the names of the files beside it or 0], in `relayed`.
std::string recordingRelay() {
  return "window.relayed = [];"
         "{ const note = (text, files) => { const m = JSON.parse(text);"
         "    relayed.push([m.orvexDrag, m.x / devicePixelRatio, m.y / devicePixelRatio,"
         "                  files ? Array.from(files, f => f.name) : 0]); };"
         "  window.chrome = window.chrome || {};"
         "  window.chrome.webview = {postMessage: t => note(t),"
         "    postMessageWithAdditionalObjects: (t, f) => note(t, f)}; }"
         "(0, eval)(" +
         Json(std::string(embedded::host_drop_relay_script())).dump() + ");";
}

// The drop relay in the engine: drags that carry files are reported over the web view's port,
// the drop with its files, and the page's own handlers still see every event; a drag inside the
// page is left alone.
TEST(WindowsPageSide, TheDropRelayReportsDragsOfFilesAndLeavesDragsInThePageAlone) {
  ChromiumHarness browser(kRemote, servedPages());
  const std::string outcome = browser.run(
      recordingRelay() +
      "const seen = [];"
      "for (const type of ['dragover', 'drop'])"
      "  addEventListener(type, e => seen.push([type, e.defaultPrevented]));"
      "const fire = (type, transfer, x, y) => document.body.dispatchEvent(new DragEvent(type,"
      "  {bubbles: true, cancelable: true, dataTransfer: transfer, clientX: x, clientY: y}));"
      "const files = new DataTransfer();"
      "files.items.add(new File(['x'], 'report.pdf'));"
      "fire('dragenter', files, 10, 20); fire('dragover', files, 30, 40);"
      "fire('drop', files, 50, 60);"
      "const text = new DataTransfer();"
      "text.setData('text/plain', 'in the page');"
      "fire('dragenter', text, 1, 1); fire('dragover', text, 1, 1); fire('drop', text, 1, 1);"
      "return [relayed, seen];");
  EXPECT_THAT(outcome,
              Eq(R"([[["enter",10,20,0],["over",30,40,0],["drop",50,60,["report.pdf"]]],)"
                 R"([["dragover",true],["drop",true],["dragover",false],["drop",false]]])"));
}

// A service page's own places for files, built as services build them: a "drop files here" box
// with its own handlers, a transparent file input over a box (which the engine fills by itself),
// a disabled one, and a part that takes nothing. Each place notes the names and contents it got;
// the window notes whether each drop's default was prevented by the time it bubbled up.
constexpr char kUploadPage[] = R"(<!doctype html><body style="margin:0">
<div id=area style="position:fixed;left:0;top:0;width:200px;height:200px">drop files here</div>
<input id=picker type=file multiple
       style="position:fixed;left:300px;top:0;width:200px;height:200px;opacity:0">
<input id=locked type=file multiple disabled
       style="position:fixed;left:600px;top:0;width:200px;height:200px;opacity:0">
<p id=elsewhere style="position:fixed;left:0;top:400px;width:200px;height:100px">nothing here</p>
<script>
  window.uploads = []; window.prevented = [];
  const take = files => Promise.all(Array.from(files, async f => f.name + '=' + await f.text()))
    .then(named => uploads.push(named));
  area.addEventListener('dragover', e => e.preventDefault());
  area.addEventListener('drop', e => { e.preventDefault(); take(e.dataTransfer.files); });
  for (const input of [picker, locked]) input.addEventListener('change', () => take(input.files));
  addEventListener('drop', e => prevented.push(e.defaultPrevented));
</script>)";

// Files dragged in from outside by the engine itself, with the relay in place from the start of
// the document as the Windows window has it: wherever they land the host hears of the drop, and
// where the page takes files it gets them. Where nothing takes them, the relay keeps the engine
// from opening them in place of the page (this Chromium, unlike the Windows engine, never does
// that by itself, so the default prevented is what shows it).
TEST(WindowsPageSide, DroppedFilesReachThePagesUploadAreasAndTheHostWhereverTheyLand) {
  host::TempFolder folder;
  std::vector<std::string> paths;
  for (const auto& [name, text] : {std::pair{"drop one.txt", "first"}, {"two.txt", "second"}}) {
    std::ofstream(folder / name) << text;
    paths.push_back((folder / name).string());
  }
  constexpr char kUploaded[] = R"([["drop one.txt=first","two.txt=second"]])";
  const struct {
    const char* name;
    const char* place;
    const char* uploads;
    const char* prevented;
  } cases[] = {
      {"the page's drop area", "#area", kUploaded, "[true]"},
      {"the page's file input", "#picker", kUploaded, "[false]"},
      {"a disabled file input", "#locked", "[]", "[true]"},
      {"a part of the page that takes nothing", "#elsewhere", "[]", "[true]"},
  };
  auto pages = servedPages();
  pages.emplace("https://orvex.cloud/upload", ServedPage{.body = kUploadPage});
  ChromiumHarness browser(kRemote, std::move(pages));
  const auto relay = browser.standIn().pageCommand("Page.addScriptToEvaluateOnNewDocument",
                                                   {{"source", recordingRelay()}});
  ASSERT_TRUE(relay) << relay.error();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(browser.visit("https://orvex.cloud/upload"));
    browser.dropFiles(c.place, paths);
    const std::string expected = std::string("[") + c.uploads +
                                 R"(,[["drop one.txt","two.txt"]],)" + c.prevented +
                                 R"(,"/upload"])";
    // Files are read after the drop, a moment later.
    std::string outcome;
    for (int tries = 0; tries < 200 && outcome != expected; ++tries) {
      if (tries > 0) std::this_thread::sleep_for(50ms);
      outcome = browser.run(
          "return [uploads, relayed.filter(r => r[0] === 'drop').map(r => r[3]), prevented,"
          "  location.pathname];");
    }
    EXPECT_THAT(outcome, Eq(expected));
  }
}

// A frame of another origin over the top of a service page, which notes to its parent whether
// the default of each drop on it was prevented.
constexpr char kFramingPage[] = R"(<!doctype html><body style="margin:0">
<iframe id=inner src="https://frames.example/drop-frame"
        style="position:fixed;left:0;top:0;width:400px;height:300px;border:0"></iframe>
<script>window.fromFrame = []; addEventListener('message', e => fromFrame.push(e.data));</script>)";
constexpr char kDropFrame[] = R"(<!doctype html><body style="margin:0;height:100vh">
<script>addEventListener('drop', e => parent.postMessage(['drop', e.defaultPrevented], '*'));
</script>)";

// The relay runs in every frame, as the Windows engine runs the document-start scripts: a file
// dropped on a frame has its default prevented there too, so that the engine never loads it in
// place of the page, and the host hears nothing of a frame's drags.
TEST(WindowsPageSide, FilesDroppedOnAFrameOfAnotherOriginAreNeverLoadedInPlaceOfThePage) {
  host::TempFolder folder;
  std::ofstream(folder / "report.txt") << "text";
  auto pages = servedPages();
  pages.emplace("https://orvex.cloud/framing", ServedPage{.body = kFramingPage});
  pages.emplace("https://frames.example/drop-frame", ServedPage{.body = kDropFrame});
  ChromiumHarness browser(kRemote, std::move(pages));
  const auto relay = browser.standIn().pageCommand("Page.addScriptToEvaluateOnNewDocument",
                                                   {{"source", recordingRelay()}});
  ASSERT_TRUE(relay) << relay.error();
  ASSERT_TRUE(browser.visit("https://orvex.cloud/framing"));
  // The frame runs in a process of its own, which the test's script does not reach at its
  // start: it is put there once the frame is in.
  std::expected<Json, std::string> inFrame = std::unexpected(std::string("not yet"));
  for (int tries = 0; tries < 200 && !inFrame; ++tries) {
    if (tries > 0) std::this_thread::sleep_for(50ms);
    inFrame = browser.standIn().evaluateInFrame("https://frames.example/",
                                                recordingRelay() + "; 'relay in place'");
  }
  ASSERT_TRUE(inFrame) << inFrame.error();
  // The frame takes the pointer once it has been drawn.
  const std::string drawn =
      "await new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)));";
  ASSERT_TRUE(browser.standIn().evaluateInFrame("https://frames.example/",
                                                "(async () => { " + drawn + " return 1; })()"));
  ASSERT_EQ(browser.run(drawn + " return 1;"), "1");
  browser.dropFiles("#inner", {(folder / "report.txt").string()});
  const std::string expected = R"([[["drop",true]],0,"/framing"])";
  std::string outcome;
  for (int tries = 0; tries < 200 && outcome != expected; ++tries) {
    if (tries > 0) std::this_thread::sleep_for(50ms);
    outcome = browser.run("return [fromFrame, relayed.length, location.pathname];");
  }
  EXPECT_THAT(outcome, Eq(expected));
}

}  // namespace
}  // namespace orvex::testing
