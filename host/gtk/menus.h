#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/builtin/menu_surfaces.h"
#include "shell/product_info.h"

namespace orvex::host::gtk {

struct NativeWindow;

// Menu bars (a GtkMenuBar in the slot above each window's content, with its accelerators on
// the window, so they work while the page has the focus) and context menus of the live GTK
// windows. Redraws are put off to the main loop's next turn: a menu may change while one of its
// items is being activated.
class Menus : public MenuSurfaces {
 public:
  Menus(const std::vector<std::unique_ptr<NativeWindow>>& windows, ProductInfo product)
      : windows_(windows), product_(std::move(product)) {}
  ~Menus() override;
  Menus(const Menus&) = delete;
  Menus& operator=(const Menus&) = delete;

  bool setWindowMenu(std::string_view label, std::shared_ptr<MenuSource> menu,
                     std::string owner) override;
  void setAppMenu(std::shared_ptr<MenuSource> menu, std::string owner) override;
  bool popup(std::string_view label, std::shared_ptr<MenuSource> menu,
             std::optional<PixelPosition> at) override;
  void forgetOwner(std::string_view owner) override;

  // Does what a predefined item does, on the window `label`.
  void perform(std::string_view label, std::string_view predefined);

 private:
  struct Bar {
    std::shared_ptr<MenuSource> source;
    std::string owner;
    std::uint64_t token = 0;
    GtkWidget* widget = nullptr;
    GtkAccelGroup* accelerators = nullptr;
    guint pendingRedraw = 0;
  };

  NativeWindow* find(std::string_view label) const;
  void show(const std::string& label, std::shared_ptr<MenuSource> menu, std::string owner);
  void take(Bar& bar, NativeWindow* window);
  void draw(const std::string& label);

  const std::vector<std::unique_ptr<NativeWindow>>& windows_;
  ProductInfo product_;
  std::map<std::string, Bar, std::less<>> bars_;
  GtkWidget* about_ = nullptr;
};

// A slot for the menu bar above `content`; returns the widget to put in the window.
GtkWidget* addMenuBarSlot(GtkWidget* content, GtkWidget** slot);

}  // namespace orvex::host::gtk
