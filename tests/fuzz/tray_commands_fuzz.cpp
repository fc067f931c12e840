// The tray group on any command name and JSON a page can send: the first line names the command,
// the rest is its arguments. An image, a menu and an icon are there to be named.
#include <cstdint>
#include <memory>
#include <string>

#include "host/builtin/tray_commands.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace orvex;
using namespace orvex::host;

class QuietIcon : public NativeTrayIcon {
 public:
  void setIcon(std::shared_ptr<const Image>) override {}
  void setTooltip(const std::string&) override {}
  void setTitle(const std::string&) override {}
  void setVisible(bool) override {}
  void setMenu(std::shared_ptr<MenuSource>) override {}
  void setMenuOnLeftClick(bool) override {}
};

class QuietTray : public TraySystem {
 public:
  std::expected<std::unique_ptr<NativeTrayIcon>, std::string> add(
      const TrayLook&, std::function<void(const TrayClick&)>) override {
    return std::make_unique<QuietIcon>();
  }
};

class QuietMenu : public MenuSource {
 public:
  std::vector<MenuEntry> layout() const override { return {}; }
  std::uint64_t watch(std::function<void()>) override { return 1; }
  void unwatch(std::uint64_t) override {}
  void choose(std::uint64_t) override {}
};

// Settles every call it is given, or stops the run.
void send(TrayCommands& group, std::string command, Json arguments) {
  CommandCall call;
  call.command = std::move(command);
  call.arguments = std::move(arguments);
  call.webviewLabel = "main";
  bool settled = false;
  call.reply = ReplyHandle([&](ReplyOutcome) { settled = true; });
  if (group.handle(std::move(call)) && !settled) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [command, text] = fuzz::splitAtLineBreak(fuzz::textOf(data, size));
  Json args = Json::parse(text, nullptr, false);
  if (args.is_discarded()) return 0;
  ResourceTable table;
  EventHub events([](const std::string&, const Json&) {});
  QuietTray tray;
  TrayCommands group(table, events, tray);
  auto image = std::make_shared<Image>();
  image->width = 1;
  image->height = 1;
  image->rgba = {1, 2, 3, 4};
  table.add("main", ResourceKind::Image, image);                         // 1
  table.add("main", ResourceKind::Menu, std::make_shared<QuietMenu>());  // 2
  send(group, "new", Json::object());                                    // 3
  send(group, std::string(command), std::move(args));
  return 0;
}
