#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/builtin/accelerator.h"
#include "host/builtin/menu_surfaces.h"
#include "shell/product_info.h"

namespace orvex::host::win {

struct NativeWindow;

class UiThread;

// Menu bars (the window's HMENU, chosen items coming back as WM_COMMAND) and context menus of
// the live Win32 windows. The page has the keyboard through the web view, which the window never
// sees keys of: accelerators come from the controller's key events through `key`.
class Menus : public MenuSurfaces {
 public:
  Menus(const std::vector<std::unique_ptr<NativeWindow>>& windows, ProductInfo product)
      : windows_(windows), product_(std::move(product)) {}
  ~Menus() override;
  Menus(const Menus&) = delete;
  Menus& operator=(const Menus&) = delete;

  // Where context menus are shown from: their modal loop must not run inside a page's call.
  void useUiThread(UiThread* ui) { ui_ = ui; }

  bool setWindowMenu(std::string_view label, std::shared_ptr<MenuSource> menu,
                     std::string owner) override;
  void setAppMenu(std::shared_ptr<MenuSource> menu, std::string owner) override;
  bool popup(std::string_view label, std::shared_ptr<MenuSource> menu,
             std::optional<PixelPosition> at) override;
  void forgetOwner(std::string_view owner) override;

  // A WM_COMMAND of the window `label`'s menu bar.
  void command(std::string_view label, WORD command);
  // A key pressed while the window's page has the keyboard: what its menu bar does for it, to be
  // done once the key is answered; empty when the bar does not take it.
  std::function<void()> key(std::string_view label, const Accelerator& pressed);
  // Does what a predefined item does, on the window `label`.
  void perform(std::string_view label, std::string_view predefined);

  // What an item of a drawn menu stands for, by its command number.
  struct Command {
    std::uint64_t id = 0;
    std::string predefined;
  };
  // A drawn menu: the handle and what it holds.
  struct Drawn {
    HMENU menu = nullptr;
    std::vector<Command> commands;
    std::vector<HBITMAP> bitmaps;
  };

 private:
  struct Bar {
    std::shared_ptr<MenuSource> source;
    std::string owner;
    std::uint64_t token = 0;
    Drawn drawn;
  };

  NativeWindow* find(std::string_view label) const;
  void show(const std::string& label, std::shared_ptr<MenuSource> menu, std::string owner);
  void take(const std::string& label, Bar& bar);
  void draw(const std::string& label);
  void dispatch(std::string_view label, MenuSource& source, const Command& command);

  const std::vector<std::unique_ptr<NativeWindow>>& windows_;
  ProductInfo product_;
  UiThread* ui_ = nullptr;
  std::map<std::string, Bar, std::less<>> bars_;
};

// The first command number of menu items; below it are those of controls.
inline constexpr WORD kFirstMenuCommand = 0x1000;

}  // namespace orvex::host::win
