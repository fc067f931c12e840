/*
 * Builds GTK menus from the entries a MenuSource lays out, and carries an activated item back to
 * that source or to Menus::perform. Each window label has at most one Bar, which holds the source,
 * the widget, the accelerator group and the id of a waiting redraw. show replaces a Bar, watches
 * the new source and draws; a change in the source queues one idle redraw, which rebuilds the
 * whole bar. take undoes all of this and must run before a Bar is erased. Context menus go through
 * the same builders but are not recorded, and destroy themselves after closing.
 */
#include "host/gtk/menus.h"

#include <cmath>

#include "host/builtin/accelerator.h"
#include "host/builtin/predefined_item.h"
#include "host/gtk/native.h"

namespace orvex::host::gtk {
namespace {

// What an item needs when the person activates it.
struct ItemAction {
  // Borrowed, while `source` is shared: an item keeps its source alive for as long as its signal
  // handler exists.
  Menus* menus;
  std::shared_ptr<MenuSource> source;
  std::string label;
  std::uint64_t id;
  std::string predefined;
};

void activated(GtkMenuItem*, gpointer data) {
  auto* action = static_cast<ItemAction*>(data);
  // A predefined item acts on its window here and never reaches the source; any other item is
  // reported by its id.
  if (!action->predefined.empty()) {
    action->menus->perform(action->label, action->predefined);
  } else {
    action->source->choose(action->id);
  }
}

// Turns a key name into a GDK keyval, or 0 for a name it does not know. Letters map to the
// lowercase keyval, since Shift travels in the modifiers: "C" is GDK_KEY_a + 2, which is c.
guint keyvalOf(const std::string& key) {
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return GDK_KEY_a + guint(key[0] - 'A');
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return GDK_KEY_0 + guint(key[0] - '0');
  // The length check leaves a lone "F" to the letter branch above. "F5" gives GDK_KEY_F1 + 4,
  // which is F5.
  if (key.size() >= 2 && key[0] == 'F') return GDK_KEY_F1 + guint(std::stoi(key.substr(1)) - 1);
  static const std::map<std::string, guint, std::less<>> named{
      {"Enter", GDK_KEY_Return},
      {"Space", GDK_KEY_space},
      {"Tab", GDK_KEY_Tab},
      {"Backspace", GDK_KEY_BackSpace},
      {"Delete", GDK_KEY_Delete},
      {"Escape", GDK_KEY_Escape},
      {"Insert", GDK_KEY_Insert},
      {"Home", GDK_KEY_Home},
      {"End", GDK_KEY_End},
      {"PageUp", GDK_KEY_Page_Up},
      {"PageDown", GDK_KEY_Page_Down},
      {"Up", GDK_KEY_Up},
      {"Down", GDK_KEY_Down},
      {"Left", GDK_KEY_Left},
      {"Right", GDK_KEY_Right},
      {"Plus", GDK_KEY_plus},
      {"Minus", GDK_KEY_minus},
      {"Equal", GDK_KEY_equal},
      {"Comma", GDK_KEY_comma},
      {"Period", GDK_KEY_period},
      {"Slash", GDK_KEY_slash},
      {"Backslash", GDK_KEY_backslash},
      {"Semicolon", GDK_KEY_semicolon},
      {"Quote", GDK_KEY_apostrophe},
      {"Backquote", GDK_KEY_grave},
      {"BracketLeft", GDK_KEY_bracketleft},
      {"BracketRight", GDK_KEY_bracketright},
  };
  const auto found = named.find(key);
  return found == named.end() ? 0 : found->second;
}

// Does nothing when the text does not parse, the key has no keyval or there is no group, as in a
// context menu; the item then still works by pointer. Control, Shift and S become the keyval s
// with the control and shift masks.
void addAccelerator(GtkWidget* item, GtkAccelGroup* group, const std::string& text) {
  const auto accelerator = parseAccelerator(text);
  if (!accelerator || group == nullptr) return;
  const guint keyval = keyvalOf(accelerator->key);
  if (keyval == 0) return;
  int modifiers = 0;
  if (accelerator->control) modifiers |= GDK_CONTROL_MASK;
  if (accelerator->shift) modifiers |= GDK_SHIFT_MASK;
  if (accelerator->alt) modifiers |= GDK_MOD1_MASK;
  if (accelerator->super) modifiers |= GDK_SUPER_MASK;
  gtk_widget_add_accelerator(item, "activate", group, keyval,
                             static_cast<GdkModifierType>(modifiers), GTK_ACCEL_VISIBLE);
}

GtkWidget* iconOf(const Image& image) {
  // g_bytes_new copies the pixels and the pixbuf holds its own reference to the copy, so neither
  // needs `image` afterwards.
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                                image.height, image.width * 4);
  g_bytes_unref(bytes);
  constexpr int kSide = 16;
  // Other sizes are stretched to a square of 16, so an image of 32 by 16 loses its proportions.
  if (image.width != kSide || image.height != kSide) {
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, kSide, kSide, GDK_INTERP_BILINEAR);
    g_object_unref(pixbuf);
    pixbuf = scaled;
  }
  GtkWidget* widget = gtk_image_new_from_pixbuf(pixbuf);
  g_object_unref(pixbuf);
  return widget;
}

// What stays the same through one build of a menu, handed down unchanged into its submenus.
struct Drawing {
  Menus* menus;
  std::shared_ptr<MenuSource> source;
  std::string label;
  GtkAccelGroup* accelerators;  // none for a context menu
};

GtkWidget* menuOf(const std::vector<MenuEntry>& entries, const Drawing& drawing, bool bar);

// Builds one item. Separators and submenus return early, as they have nothing to activate; the
// other kinds meet at the end, where sensitivity, accelerator and handler are attached.
GtkWidget* itemOf(const MenuEntry& entry, const Drawing& drawing) {
  GtkWidget* item = nullptr;
  switch (entry.kind) {
    case MenuEntry::Kind::Separator:
      return gtk_separator_menu_item_new();
    case MenuEntry::Kind::Check:
      item = gtk_check_menu_item_new_with_label(entry.text.c_str());
      // Set before the handler is connected: changing the state emits "activate", which would
      // otherwise count as a choice by the person.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
      break;
    case MenuEntry::Kind::Icon: {
      item = gtk_menu_item_new();
      GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      if (entry.icon && entry.icon->width > 0) {
        gtk_box_pack_start(GTK_BOX(box), iconOf(*entry.icon), FALSE, FALSE, 0);
      }
      GtkWidget* text = gtk_accel_label_new(entry.text.c_str());
      gtk_label_set_xalign(GTK_LABEL(text), 0);
      // An item with its own box has no built-in label, so this label is told whose accelerator it
      // should display.
      gtk_accel_label_set_accel_widget(GTK_ACCEL_LABEL(text), item);
      gtk_box_pack_start(GTK_BOX(box), text, TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(item), box);
      break;
    }
    case MenuEntry::Kind::Submenu:
      item = gtk_menu_item_new_with_label(entry.text.c_str());
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menuOf(entry.children, drawing, false));
      gtk_widget_set_sensitive(item, entry.enabled);
      return item;
    case MenuEntry::Kind::Plain:
    case MenuEntry::Kind::Predefined:
      item = gtk_menu_item_new_with_label(entry.text.c_str());
      break;
  }
  gtk_widget_set_sensitive(item, entry.enabled);
  // A predefined entry gets no accelerator here, even if its entry names one.
  if (entry.kind != MenuEntry::Kind::Predefined) {
    addAccelerator(item, drawing.accelerators, entry.accelerator);
  }
  // Each item owns its ItemAction; GLib calls the deleter when the handler is disconnected or the
  // item is finalized.
  g_signal_connect_data(
      item, "activate", G_CALLBACK(activated),
      new ItemAction{drawing.menus, drawing.source, drawing.label, entry.id, entry.predefined},
      +[](gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }, GConnectFlags{});
  return item;
}

// Builds a whole level and, through itemOf, the levels below. Only the top of a menu bar passes
// `bar` as true; submenus and context menus are GtkMenus.
GtkWidget* menuOf(const std::vector<MenuEntry>& entries, const Drawing& drawing, bool bar) {
  GtkWidget* shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
  if (!bar && drawing.accelerators != nullptr) {
    gtk_menu_set_accel_group(GTK_MENU(shell), drawing.accelerators);
  }
  for (const MenuEntry& entry : entries) {
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), itemOf(entry, drawing));
  }
  return shell;
}

// Asks whether the GTK window still exists, not whether it is visible. A hidden window passes,
// which ShowAll in perform relies on.
bool isShown(const NativeWindow* window) { return window != nullptr && window->window != nullptr; }

}  // namespace

// The slot does not expand, so an empty one takes no height and the content fills the window. Bars
// can then be swapped inside the slot without moving the content.
GtkWidget* addMenuBarSlot(GtkWidget* content, GtkWidget** slot) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  *slot = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), *slot, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), content, TRUE, TRUE, 0);
  return box;
}

// Needs the window list to be alive still, because take looks at the windows. Destroying the
// dialog runs its "destroy" handler, which writes to about_ while that member still exists.
Menus::~Menus() {
  for (auto& [label, bar] : bars_) take(bar, find(label));
  if (about_ != nullptr) gtk_widget_destroy(about_);
}

NativeWindow* Menus::find(std::string_view label) const {
  for (const auto& w : windows_) {
    if (w->label == label) return w.get();
  }
  return nullptr;
}

// Releases everything a Bar holds and leaves it empty; an already empty Bar passes through
// unharmed. `window` may be null or already destroyed.
void Menus::take(Bar& bar, NativeWindow* window) {
  if (bar.source) bar.source->unwatch(bar.token);
  // The waiting redraw would look its label up again and draw, so it must not outlive the Bar's
  // contents.
  if (bar.pendingRedraw != 0) g_source_remove(bar.pendingRedraw);
  bar.pendingRedraw = 0;
  // A destroyed window took its menu bar along, so that widget pointer must not be touched. The
  // accelerator group is different: the reference from gtk_accel_group_new is still ours and is
  // dropped in either case.
  if (isShown(window)) {
    if (bar.widget != nullptr) gtk_widget_destroy(bar.widget);
    if (bar.accelerators != nullptr)
      gtk_window_remove_accel_group(window->window, bar.accelerators);
  }
  if (bar.accelerators != nullptr) g_object_unref(bar.accelerators);
  bar = Bar{};
}

// Puts `menu` on the window in place of whatever it had; a null menu just removes the bar and its
// entry.
void Menus::show(const std::string& label, std::shared_ptr<MenuSource> menu, std::string owner) {
  Bar& bar = bars_[label];
  take(bar, find(label));
  if (!menu) {
    bars_.erase(label);
    return;
  }
  bar.source = std::move(menu);
  bar.owner = std::move(owner);
  // The callback keeps the label and looks the Bar up anew, as it may have been erased since.
  // Further changes while a redraw waits are dropped, so three changes in one turn cost one
  // rebuild, which reads the latest layout.
  bar.token = bar.source->watch([this, label] {
    auto found = bars_.find(label);
    if (found == bars_.end() || found->second.pendingRedraw != 0) return;
    found->second.pendingRedraw = g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer data) {
          auto& [menus, label] = *static_cast<std::pair<Menus*, std::string>*>(data);
          // Cleared first, as this source ends with the callback: a stale id would block later
          // redraws and make take remove a source that is gone.
          menus->bars_[label].pendingRedraw = 0;
          menus->draw(label);
          return G_SOURCE_REMOVE;
        },
        new std::pair<Menus*, std::string>(this, label),
        +[](gpointer data) { delete static_cast<std::pair<Menus*, std::string>*>(data); });
  });
  draw(label);
}

// Rebuilds the bar from the source's current layout. Accelerators belong to the items, so the
// group is replaced together with the widget. A label without a Bar, window or slot is left alone.
void Menus::draw(const std::string& label) {
  auto found = bars_.find(label);
  NativeWindow* window = find(label);
  if (found == bars_.end() || !isShown(window) || window->menuSlot == nullptr) return;
  Bar& bar = found->second;
  if (bar.widget != nullptr) gtk_widget_destroy(bar.widget);
  if (bar.accelerators != nullptr) {
    gtk_window_remove_accel_group(window->window, bar.accelerators);
    g_object_unref(bar.accelerators);
  }
  bar.accelerators = gtk_accel_group_new();
  gtk_window_add_accel_group(window->window, bar.accelerators);
  bar.widget = menuOf(bar.source->layout(), {this, bar.source, label, bar.accelerators}, true);
  gtk_widget_set_name(bar.widget, "orvex-menu-bar");
  gtk_box_pack_start(GTK_BOX(window->menuSlot), bar.widget, FALSE, FALSE, 0);
  gtk_widget_show_all(bar.widget);
}

bool Menus::setWindowMenu(std::string_view label, std::shared_ptr<MenuSource> menu,
                          std::string owner) {
  // Refuses a label without a live window, so no Bar is created for it.
  if (!isShown(find(label))) return false;
  show(std::string(label), std::move(menu), std::move(owner));
  return true;
}

// Gives each window that exists now its own Bar, all watching the same source. A window made later
// gets nothing from this call, and a null menu clears the bars.
void Menus::setAppMenu(std::shared_ptr<MenuSource> menu, std::string owner) {
  for (const auto& w : windows_) {
    if (isShown(w.get())) show(w->label, menu, owner);
  }
}

bool Menus::popup(std::string_view label, std::shared_ptr<MenuSource> menu,
                  std::optional<PixelPosition> at) {
  NativeWindow* window = find(label);
  if (!isShown(window)) return false;
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(window->window));
  // The content must be realized: its GdkWindow is what the menu is placed against.
  if (content == nullptr || gtk_widget_get_window(content) == nullptr) return false;
  GtkWidget* shell = menuOf(menu->layout(), {this, menu, std::string(label), nullptr}, false);
  gtk_menu_attach_to_widget(GTK_MENU(shell), content, nullptr);
  // Let go once it closed; an item's "activate" comes after "deactivate", so not at once.
  g_signal_connect(shell, "deactivate", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                     g_idle_add(
                         +[](gpointer w) {
                           gtk_widget_destroy(GTK_WIDGET(w));
                           return G_SOURCE_REMOVE;
                         },
                         widget);
                   }),
                   nullptr);
  gtk_widget_show_all(shell);
  // A page's call is no event of the person's, but the menu takes its grab from one: a press of
  // the pointer now, on the window.
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
  // gdk_event_free drops a reference to the window, so one is taken for it here.
  trigger->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(content)));
  trigger->button.time = GDK_CURRENT_TIME;
  trigger->button.button = 3;
  gdk_event_set_device(
      trigger, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(content))));
  if (at) {
    GtkAllocation area;
    gtk_widget_get_allocation(content, &area);
    // `at` is in device pixels while GTK places in logical ones, relative to the content's
    // GdkWindow. At scale 2, x = 300 becomes 150, plus the content's own offset.
    const double scale = gtk_widget_get_scale_factor(content);
    const GdkRectangle place{area.x + static_cast<int>(std::lround(at->x / scale)),
                             area.y + static_cast<int>(std::lround(at->y / scale)), 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(shell), gtk_widget_get_window(content), &place,
                           GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(shell), trigger);
  }
  gdk_event_free(trigger);
  return true;
}

// Removes every bar set under this owner. take runs before the erase because it needs the entry's
// key and contents, and erase hands back the next valid iterator.
void Menus::forgetOwner(std::string_view owner) {
  for (auto it = bars_.begin(); it != bars_.end();) {
    if (it->second.owner == owner) {
      take(it->second, find(it->first));
      it = bars_.erase(it);
    } else {
      ++it;
    }
  }
}

void Menus::perform(std::string_view label, std::string_view predefined) {
  NativeWindow* window = find(label);
  const auto item = predefinedItemNamed(predefined);
  // A menu can outlast its window, and a name may match no predefined item; both end here without
  // effect.
  if (!isShown(window) || !item) return;
  GtkWindow* gtkWindow = window->window;
  auto edit = [&](const char* command) {
    if (window->view != nullptr) webkit_web_view_execute_editing_command(window->view, command);
  };
  switch (*item) {
    case PredefinedItem::Copy:
      return edit(WEBKIT_EDITING_COMMAND_COPY);
    case PredefinedItem::Cut:
      return edit(WEBKIT_EDITING_COMMAND_CUT);
    case PredefinedItem::Paste:
      return edit(WEBKIT_EDITING_COMMAND_PASTE);
    case PredefinedItem::SelectAll:
      return edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case PredefinedItem::Undo:
      return edit(WEBKIT_EDITING_COMMAND_UNDO);
    case PredefinedItem::Redo:
      return edit(WEBKIT_EDITING_COMMAND_REDO);
    case PredefinedItem::Separator:
      return;
    case PredefinedItem::Minimize:
      return gtk_window_iconify(gtkWindow);
    case PredefinedItem::Maximize:
      return gtk_window_is_maximized(gtkWindow) ? gtk_window_unmaximize(gtkWindow)
                                                : gtk_window_maximize(gtkWindow);
    case PredefinedItem::Fullscreen: {
      // The full screen state is read from the GdkWindow, which a window not yet realized lacks;
      // that counts as not full screen.
      GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(gtkWindow));
      const bool full =
          surface != nullptr && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
      return full ? gtk_window_unfullscreen(gtkWindow) : gtk_window_fullscreen(gtkWindow);
    }
    case PredefinedItem::CloseWindow:
      return gtk_window_close(gtkWindow);
    case PredefinedItem::Quit:
      // Each window closes as its close button would, so running downloads are asked about.
      for (const auto& w : windows_) {
        if (isShown(w.get())) gtk_window_close(w->window);
      }
      return;
    case PredefinedItem::Hide:
      return gtk_widget_hide(GTK_WIDGET(gtkWindow));
    case PredefinedItem::ShowAll:
      for (const auto& w : windows_) {
        if (isShown(w.get())) gtk_widget_show(GTK_WIDGET(w->window));
      }
      return;
    case PredefinedItem::About:
      if (about_ == nullptr) {
        about_ = gtk_about_dialog_new();
        GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(about_);
        gtk_about_dialog_set_program_name(dialog, product_.name.c_str());
        gtk_about_dialog_set_version(dialog, toString(product_.version).c_str());
        gtk_about_dialog_set_comments(dialog, product_.description.c_str());
        g_signal_connect(about_, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
        // Any response destroys the dialog, and this handler then nulls about_, so the next
        // request builds a new one. While it is open, the same dialog is reused and moved over the
        // asking window.
        g_signal_connect(about_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer slot) {
                           *static_cast<GtkWidget**>(slot) = nullptr;
                         }),
                         &about_);
      }
      gtk_window_set_transient_for(GTK_WINDOW(about_), gtkWindow);
      gtk_window_present(GTK_WINDOW(about_));
      return;
  }
}

}  // namespace orvex::host::gtk
