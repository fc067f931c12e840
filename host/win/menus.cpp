#include "host/win/menus.h"

#include <algorithm>

#include "host/builtin/editing_keys.h"
#include "host/builtin/menu_model.h"
#include "host/builtin/predefined_item.h"
#include "host/win/about_box.h"
#include "host/win/native.h"
#include "host/win/text.h"
#include "host/win/tray_menu.h"
#include "host/win/ui_thread.h"

namespace orvex::host::win {
namespace {

// A page's text as a menu shows it: "&" would mark the next letter as the item's mnemonic.
std::wstring menuText(const MenuEntry& entry) {
  std::string text = menuItemText(entry.text);
  if (const auto accelerator = parseAccelerator(entry.accelerator);
      accelerator && !entry.accelerator.empty()) {
    text += '\t';
    if (accelerator->control) text += "Ctrl+";
    if (accelerator->shift) text += "Shift+";
    if (accelerator->alt) text += "Alt+";
    if (accelerator->super) text += "Win+";
    text += accelerator->key;
  }
  return widen(text);
}

// A 16 by 16 premultiplied bitmap of the image, as menus draw one beside an item.
HBITMAP bitmapOf(const Image& image) {
  constexpr int kSide = 16;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kSide;
  info.bmiHeader.biHeight = -kSide;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return bitmap;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Takes the nearest source pixel: in a 32 by 32 image, x = 5 reads column 10. Colours are
      // stored blue first and multiplied by alpha, so red 200 at alpha 128 becomes 100.
      const std::size_t from = (std::size_t(y * image.height / kSide) * std::size_t(image.width) +
                                std::size_t(x * image.width / kSide)) *
                               4;
      const unsigned alpha = image.rgba[from + 3];
      *out++ = static_cast<std::uint8_t>(image.rgba[from + 2] * alpha / 255);
      *out++ = static_cast<std::uint8_t>(image.rgba[from + 1] * alpha / 255);
      *out++ = static_cast<std::uint8_t>(image.rgba[from] * alpha / 255);
      *out++ = static_cast<std::uint8_t>(alpha);
    }
  }
  return bitmap;
}

// Numbers are given depth first: for A, a submenu of B and C, then D, the offsets are A 0, B 1, C
// 2 and D 3. Separators and submenus take none. Appending a submenu hands it to its parent, so
// destroying the top menu frees it too.
void fill(HMENU menu, const std::vector<MenuEntry>& entries, Menus::Drawn& drawn) {
  for (const MenuEntry& entry : entries) {
    const UINT grayed = entry.enabled ? 0 : MF_GRAYED;
    if (entry.kind == MenuEntry::Kind::Separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (entry.kind == MenuEntry::Kind::Submenu) {
      HMENU submenu = CreatePopupMenu();
      fill(submenu, entry.children, drawn);
      AppendMenuW(menu, MF_POPUP | MF_STRING | grayed, reinterpret_cast<UINT_PTR>(submenu),
                  menuText(entry).c_str());
    } else {
      const auto command = static_cast<UINT>(kFirstMenuCommand + drawn.commands.size());
      drawn.commands.push_back({entry.id, entry.predefined});
      const UINT checked =
          entry.kind == MenuEntry::Kind::Check && entry.checked ? MF_CHECKED : MF_UNCHECKED;
      AppendMenuW(menu, MF_STRING | grayed | checked, command, menuText(entry).c_str());
      if (entry.kind == MenuEntry::Kind::Icon && entry.icon && entry.icon->width > 0) {
        if (HBITMAP bitmap = bitmapOf(*entry.icon)) {
          // The menu item only refers to the bitmap, so drawn keeps it for release() to delete.
          drawn.bitmaps.push_back(bitmap);
          MENUITEMINFOW item{};
          item.cbSize = sizeof item;
          item.fMask = MIIM_BITMAP;
          item.hbmpItem = bitmap;
          SetMenuItemInfoW(menu, command, FALSE, &item);
        }
      }
    }
  }
}

// Menu bars hold at most this many items; the rest of the command numbers stay free.
constexpr std::size_t kMaxCommands = 0xffff - kFirstMenuCommand;

Menus::Drawn drawnOf(const std::vector<MenuEntry>& entries, bool bar) {
  Menus::Drawn drawn;
  drawn.menu = bar ? CreateMenu() : CreatePopupMenu();
  fill(drawn.menu, entries, drawn);
  return drawn;
}

// DestroyMenu frees the submenus but not the items' bitmaps. Resetting drawn makes a second call
// do nothing.
void release(Menus::Drawn& drawn) {
  if (drawn.menu != nullptr) DestroyMenu(drawn.menu);
  for (HBITMAP bitmap : drawn.bitmaps) DeleteObject(bitmap);
  drawn = {};
}

// Tests that the native window still exists, not that it is visible: a hidden window passes, which
// ShowAll relies on.
bool isShown(const NativeWindow* window) {
  return window != nullptr && window->window && window->window->handle() != nullptr;
}

}  // namespace

// Each watch captures this object, so the sources must be unwatched before it goes.
Menus::~Menus() {
  for (auto& [label, bar] : bars_) take(label, bar);
}

NativeWindow* Menus::find(std::string_view label) const {
  for (const auto& w : windows_) {
    if (w->label == label) return w.get();
  }
  return nullptr;
}

// Unwatching comes first, so the source no longer asks for redraws of a bar being taken down. The
// menu is detached before it is destroyed, and only if the window still carries this one.
void Menus::take(const std::string& label, Bar& bar) {
  if (bar.source) bar.source->unwatch(bar.token);
  NativeWindow* window = find(label);
  if (isShown(window) && GetMenu(window->window->handle()) == bar.drawn.menu) {
    SetMenu(window->window->handle(), nullptr);
  }
  release(bar.drawn);
  bar = Bar{};
}

void Menus::show(const std::string& label, std::shared_ptr<MenuSource> menu, std::string owner) {
  Bar& bar = bars_[label];
  take(label, bar);
  if (!menu) {
    bars_.erase(label);
    return;
  }
  bar.source = std::move(menu);
  bar.owner = std::move(owner);
  // The callback holds the label, not the Bar, so draw() looks the entry up afresh and does
  // nothing if it is gone.
  bar.token = bar.source->watch([this, label] { draw(label); });
  draw(label);
}

void Menus::draw(const std::string& label) {
  auto found = bars_.find(label);
  NativeWindow* window = find(label);
  if (found == bars_.end() || !isShown(window)) return;
  Bar& bar = found->second;
  Drawn drawn = drawnOf(bar.source->layout(), true);
  // A command number must fit the 16 bits that WM_COMMAND carries. A layout with too many items is
  // dropped and the previous bar stays.
  if (drawn.commands.size() > kMaxCommands) {
    release(drawn);
    return;
  }
  // SetMenu does not destroy the menu it replaces. The old one is released only once the new one
  // is in place, so the window never refers to a destroyed menu.
  SetMenu(window->window->handle(), drawn.menu);
  release(bar.drawn);
  bar.drawn = std::move(drawn);
  DrawMenuBar(window->window->handle());
}

bool Menus::setWindowMenu(std::string_view label, std::shared_ptr<MenuSource> menu,
                          std::string owner) {
  if (!isShown(find(label))) return false;
  show(std::string(label), std::move(menu), std::move(owner));
  return true;
}

void Menus::setAppMenu(std::shared_ptr<MenuSource> menu, std::string owner) {
  for (const auto& w : windows_) {
    // Every window gets its own drawing of the one shared source, so menu is copied here, not
    // moved.
    if (isShown(w.get())) show(w->label, menu, owner);
  }
}

bool Menus::popup(std::string_view label, std::shared_ptr<MenuSource> menu,
                  std::optional<PixelPosition> at) {
  if (!isShown(find(label))) return false;
  auto show = [this, label = std::string(label), menu = std::move(menu), at] {
    NativeWindow* window = find(label);
    if (!isShown(window)) return;
    HWND handle = window->window->handle();
    POINT place{};
    if (at) {
      place = {at->x, at->y};
      ClientToScreen(handle, &place);
    } else {
      GetCursorPos(&place);
    }
    Drawn drawn = drawnOf(menu->layout(), false);
    // The menu takes the keyboard and the pointer only from the window in front.
    SetForegroundWindow(handle);
    const auto chosen =
        static_cast<UINT>(TrackPopupMenu(drawn.menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         place.x, place.y, 0, handle, nullptr));
    PostMessageW(handle, WM_NULL, 0, 0);
    if (chosen >= kFirstMenuCommand && chosen - kFirstMenuCommand < drawn.commands.size()) {
      const Command command = drawn.commands[chosen - kFirstMenuCommand];
      release(drawn);
      dispatch(label, *menu, command);
    } else {
      release(drawn);
    }
  };
  // The popup's loop waits for the person: outside the queue of tasks, whose replies go on.
  if (ui_ != nullptr) {
    ui_->runModal(std::move(show));
  } else {
    show();
  }
  return true;
}

void Menus::forgetOwner(std::string_view owner) {
  for (auto it = bars_.begin(); it != bars_.end();) {
    if (it->second.owner == owner) {
      take(it->first, it->second);
      it = bars_.erase(it);
    } else {
      ++it;
    }
  }
}

void Menus::dispatch(std::string_view label, MenuSource& source, const Command& command) {
  if (!command.predefined.empty()) {
    perform(label, command.predefined);
  } else {
    source.choose(command.id);
  }
}

void Menus::command(std::string_view label, WORD command) {
  auto found = bars_.find(label);
  if (found == bars_.end() || command < kFirstMenuCommand) return;
  // The third item numbered has index 2. A number left from a longer, earlier drawing fails the
  // range check below.
  const std::size_t index = command - kFirstMenuCommand;
  if (index >= found->second.drawn.commands.size()) return;
  // Copies: choosing may redraw the bar, and so replace what they come from.
  const Command chosen = found->second.drawn.commands[index];
  const auto source = found->second.source;
  dispatch(label, *source, chosen);
}

std::function<void()> Menus::key(std::string_view label, const Accelerator& pressed) {
  auto found = bars_.find(label);
  if (found == bars_.end()) return {};
  const auto source = found->second.source;
  const auto layout = source->layout();
  const MenuEntry* entry = acceleratedEntry(layout, pressed);
  if (entry == nullptr || entry->kind == MenuEntry::Kind::Predefined) return {};
  return [source, id = entry->id] { source->choose(id); };
}

void Menus::perform(std::string_view label, std::string_view predefined) {
  NativeWindow* window = find(label);
  const auto item = predefinedItemNamed(predefined);
  if (!isShown(window) || !item) return;
  HWND handle = window->window->handle();
  switch (*item) {
    case PredefinedItem::Copy:
    case PredefinedItem::Cut:
    case PredefinedItem::Paste:
    case PredefinedItem::SelectAll:
    case PredefinedItem::Undo:
    case PredefinedItem::Redo:
      // Not the page's execCommand: the engine refuses a script's paste.
      if (window->view) {
        for (const DevToolsCall& call : editingKeyEvents(*item)) {
          window->view->callDevTools(call.method, call.params.dump());
        }
      }
      return;
    case PredefinedItem::Separator:
      return;
    case PredefinedItem::Fullscreen:
      window->window->setFullscreen(!window->window->fullscreen());
      return;
    case PredefinedItem::Minimize:
      ShowWindow(handle, SW_MINIMIZE);
      return;
    case PredefinedItem::Maximize:
      ShowWindow(handle, IsZoomed(handle) ? SW_RESTORE : SW_MAXIMIZE);
      return;
    case PredefinedItem::CloseWindow:
      PostMessageW(handle, WM_CLOSE, 0, 0);
      return;
    case PredefinedItem::Quit:
      for (const auto& w : windows_) {
        if (isShown(w.get())) PostMessageW(w->window->handle(), WM_CLOSE, 0, 0);
      }
      return;
    case PredefinedItem::Hide:
      ShowWindow(handle, SW_HIDE);
      return;
    case PredefinedItem::ShowAll:
      for (const auto& w : windows_) {
        if (isShown(w.get())) ShowWindow(w->window->handle(), SW_SHOW);
      }
      return;
    case PredefinedItem::About: {
      auto about = [handle, product = product_] { showAbout(handle, product); };
      if (ui_ != nullptr) {
        ui_->runModal(std::move(about));
      } else {
        about();
      }
      return;
    }
  }
}

}  // namespace orvex::host::win
