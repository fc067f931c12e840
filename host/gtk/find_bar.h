#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "host/window/find_matches.h"

namespace orvex::host::gtk {

// Find in page for one view: a search bar above the page, the engine's find controller behind
// it (case-insensitive, wrapping around), and which match of how many is shown. Closing the bar
// clears the highlight and gives the keyboard back to the page; opening it again offers the last
// term, selected, so that typing replaces it.
class FindBar {
 public:
  // Puts a bar above `page` (the view as the window shows it). The bar lives as long as the
  // returned widget, which goes into the window in `page`'s place.
  static FindBar& create(WebKitWebView* view, GtkWidget* page);
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  GtkWidget* widget() const { return box_; }

  // Shows the bar with the keyboard in its field.
  void open();
  void close();
  void next();
  void previous();
  bool isOpen() const;
  // The bar's text field has the keyboard focus.
  bool fieldHasFocus() const;

 private:
  FindBar(WebKitWebView* view, GtkWidget* page);
  ~FindBar();

  // Makes the bar's widgets, the first time it opens: most sessions never search, and every
  // widget made costs memory for the whole session.
  void build();
  // The field's text is the term to find; empty ends the search.
  void search();
  void closed();
  void show();
  // The engine shows the current match as the page's selection, which is pale while the keyboard
  // is in the bar: while the bar is open it is drawn as browsers draw the current match.
  void markCurrentMatch(bool marked);

  // Connected to the engine and the widgets.
  static void onSearchChanged(GtkSearchEntry*, gpointer self);
  static void onModeChanged(GObject*, GParamSpec*, gpointer self);
  static void onCounted(WebKitFindController*, guint count, gpointer self);
  static void onFound(WebKitFindController*, guint count, gpointer self);
  static void onNotFound(WebKitFindController*, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  WebKitWebView* view_;
  WebKitFindController* controller_;  // one reference of ours
  GtkWidget* box_;
  GtkWidget* bar_ = nullptr;  // with the two below, none until the bar first opens
  GtkWidget* field_ = nullptr;
  GtkWidget* count_ = nullptr;
  FindTally tally_;
  std::string term_;  // the field's text while the bar was last open
  WebKitUserStyleSheet* currentMatchStyle_ = nullptr;  // added while the bar is open
};

}  // namespace orvex::host::gtk
