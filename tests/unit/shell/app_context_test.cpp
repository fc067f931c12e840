/*
 * Checks the application context that generateContext() returns: settings, product data, window
 * icon, command policy, global scripts, assets and start address. The text() overloads turn flags,
 * numbers and optional values into strings, so that one table can compare settings of different
 * types. Each test that needs a context builds its own, so no state passes between tests and their
 * order doesn't matter.
 */
#include "shell/app_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/program_policy.h"

namespace orvex {
namespace {

using ::testing::Eq;

// Call this with a real bool: a const char* would also convert to bool and read as "true".
std::string text(bool b) { return b ? "true" : "false"; }
// The cast drops the fraction, so 1280.5 would read as "1280" and a table row can't tell the two
// apart.
std::string text(double d) { return std::to_string(static_cast<long long>(d)); }
// Takes the optional fields and hands the held value to the overload for its type.
template <typename T>
std::string text(const std::optional<T>& v) {
  // An unset value reads as "none", the same text as an optional string that holds "none".
  if (!v) return "none";
  // The branch has to be chosen at compile time: there is no text() overload for a plain
  // std::string, so the other branch would not compile for it.
  if constexpr (std::is_same_v<T, std::string>) {
    return *v;
  } else {
    return text(*v);
  }
}

// One row of the table. The strings are owned because many of them come from temporaries that
// text() returns.
struct Expected {
  const char* field;
  std::string actual;
  std::string value;
};

TEST(AppContextTest, CompiledInValues) {
  const AppContext c = generateContext();
  // Stops the test here if the list is empty, since front() on an empty vector is undefined.
  ASSERT_THAT(c.settings.windows.size(), Eq(1u));
  const WindowSettings& w = c.settings.windows.front();
  const AppSettings& s = c.settings;
  // Plain strings go in as they are, the rest through text(). The url row compares with
  // startAddress() instead of a literal, so it follows that function.
  const Expected cases[] = {
      {"appName", text(s.appName), "Orvex"},
      {"appVersion", text(s.appVersion), "0.1.0"},
      {"appIdentifier", s.appIdentifier, "com.kalmora.desktop"},
      {"injectGlobalBridge", text(s.injectGlobalBridge), "true"},
      {"pageFolder", text(s.pageFolder), "../src"},
      {"contentPolicy", text(s.security.contentPolicy), "none"},
      {"devContentPolicy", text(s.security.devContentPolicy), "none"},
      {"freezeObjectPrototype", text(s.security.freezeObjectPrototype), "false"},
      {"product.name", c.product.name, "Orvex"},
      {"product.version", toString(c.product.version), "0.1.0"},
      {"product.authors", c.product.authors, "you"},
      {"product.internalName", c.product.internalName, "desktop"},
      {"label", w.label, "main"},
      {"create", text(w.create), "true"},
      {"url", w.url, std::string(startAddress())},
      {"title", w.title, "Orvex"},
      {"width", text(w.width), "1280"},
      {"height", text(w.height), "820"},
      {"minWidth", text(w.minWidth), "900"},
      {"minHeight", text(w.minHeight), "600"},
      {"maxWidth", text(w.maxWidth), "none"},
      {"maxHeight", text(w.maxHeight), "none"},
      {"x", text(w.x), "none"},
      {"y", text(w.y), "none"},
      {"center", text(w.center), "false"},
      {"resizable", text(w.resizable), "true"},
      {"decorations", text(w.decorations), "true"},
      {"visible", text(w.visible), "true"},
      {"focus", text(w.focus), "true"},
      {"skipTaskbar", text(w.skipTaskbar), "false"},
      {"fullscreen", text(w.fullscreen), "false"},
      {"maximized", text(w.maximized), "false"},
      {"alwaysOnTop", text(w.alwaysOnTop), "false"},
      {"shadow", text(w.shadow), "true"},
      {"dragDropEnabled", text(w.dragDropEnabled), "true"},
      {"userAgent", text(w.userAgent), "none"},
      {"devtools", text(w.devtools), "none"},
      {"zoomHotkeysEnabled", text(w.zoomHotkeysEnabled), "false"},
      {"javascriptDisabled", text(w.javascriptDisabled), "false"},
      {"incognito", text(w.incognito), "false"},
      {"useHttpsScheme", text(w.useHttpsScheme), "false"},
      {"dataDirectory", text(w.dataDirectory), "none"},
      {"additionalBrowserArgs", text(w.additionalBrowserArgs), "none"},
      {"proxyUrl", text(w.proxyUrl), "none"},
      {"generalAutofillEnabled", text(w.generalAutofillEnabled), "true"},
      {"allowLinkPreview", text(w.allowLinkPreview), "true"},
  };
  // EXPECT rather than ASSERT, so one run reports all rows that differ, each with its field name.
  for (const Expected& e : cases) EXPECT_THAT(e.actual, Eq(e.value)) << e.field;

  EXPECT_THAT(s.bundleIcons,
              ::testing::ElementsAre("icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                     "icons/icon.icns", "icons/icon.ico"));
  // The description has to be a single line of 1 to 11 bytes.
  EXPECT_LE(c.product.description.size(), 11u);
  EXPECT_FALSE(c.product.description.empty());
  EXPECT_THAT(c.product.description.find('\n'), Eq(std::string::npos));
}

TEST(AppContextTest, IdentifierAndServiceAddressHaveTheirFixedForms) {
  // Together with the next two checks this fixes a form of three dot-separated labels in 19
  // characters.
  EXPECT_THAT(kAppIdentifier.size(), Eq(19u));
  EXPECT_TRUE(kAppIdentifier.ends_with(".desktop"));
  EXPECT_THAT(std::count(kAppIdentifier.begin(), kAppIdentifier.end(), '.'), Eq(2));
  EXPECT_THAT(kServiceAddress.size(), Eq(20u));
  auto address = parseWebAddress(kServiceAddress);
  // The address is dereferenced below, so a failed parse must end the test here.
  ASSERT_TRUE(address.has_value());
  EXPECT_THAT(address->scheme, Eq("https"));
  EXPECT_THAT(address->path, Eq("/"));
  // Parsing and serializing must give back the same text, so the constant has to be in normalized
  // form already, with a lower-case host and the "/" path.
  EXPECT_THAT(address->serialize(), Eq(kServiceAddress));
}

TEST(AppContextTest, CarriesTheDefaultWindowIconAsStraightRgba) {
  const AppContext c = generateContext();
  EXPECT_THAT(c.windowIcon.width, Eq(32));
  EXPECT_THAT(c.windowIcon.height, Eq(32));
  // 32 x 32 pixels of four bytes each make 4096.
  EXPECT_THAT(c.windowIcon.rgba.size(), Eq(4096u));
}

// Keeps the names in list order and drops the entries, so a comparison of two results covers names
// and order but not what each command allows.
std::vector<std::string> commandNames(const AccessList& rows) {
  std::vector<std::string> out;
  for (const auto& [name, entries] : rows) out.push_back(name);
  return out;
}

TEST(AppContextTest, CarriesThePolicyAndTheGlobalScriptsInOrder) {
  const AppContext c = generateContext();
  // The program's resolved policy, not an empty or a default one.
  const PermissionPolicy program = programPolicy();
  // Without this, two empty lists would compare equal below and the test would prove nothing.
  EXPECT_FALSE(program.allowed().empty());
  EXPECT_THAT(commandNames(c.policy.allowed()), Eq(commandNames(program.allowed())));
  // The bridge with its members of the built-in groups, then the opener's member of it.
  ASSERT_THAT(c.globalScripts.size(), Eq(2u));
  // The names are searched with their quotes, so the same word elsewhere in the script without
  // quotes doesn't count.
  for (const char* member : {"__HOST__", "'window'", "'webview'", "'app'", "'path'", "'resources'",
                             "'image'", "'menu'", "'tray'"}) {
    EXPECT_NE(c.globalScripts[0].find(member), std::string_view::npos) << member;
  }
  EXPECT_NE(c.globalScripts[1].find("'opener'"), std::string_view::npos);
  EXPECT_FALSE(c.assets.entries().empty());
}

TEST(AppContextTest, StartAddressIsParsedIntoTheContext) {
  const AppContext c = generateContext();
  // Compares the text after parsing, so startAddress() must already return the normalized form.
  EXPECT_THAT(c.startAddress.serialize(), Eq(startAddress()));
}

}  // namespace
}  // namespace orvex
