#include "host/gtk/find_bar.h"

namespace orvex::host::gtk {
namespace {

// Counting stops here: a page cannot make the engine count without end on every key.
constexpr guint kMostCounted = 1000;
constexpr guint32 kFindOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// The other matches are the engine's yellow; the current one stands out from them.
constexpr const char* kCurrentMatchStyle =
    "::selection { background-color: #ff9632 !important; color: #000 !important; }";

}  // namespace

FindBar& FindBar::create(WebKitWebView* view, GtkWidget* page) {
  auto* bar = new FindBar(view, page);
  g_signal_connect_swapped(bar->box_, "destroy",
                           G_CALLBACK(+[](gpointer self) { delete static_cast<FindBar*>(self); }),
                           bar);
  return *bar;
}

FindBar::FindBar(WebKitWebView* view, GtkWidget* page)
    : view_(view),
      controller_(WEBKIT_FIND_CONTROLLER(g_object_ref(webkit_web_view_get_find_controller(view)))),
      box_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)) {
  gtk_box_pack_start(GTK_BOX(box_), page, TRUE, TRUE, 0);
  g_signal_connect(controller_, "counted-matches", G_CALLBACK(onCounted), this);
  g_signal_connect(controller_, "found-text", G_CALLBACK(onFound), this);
  g_signal_connect(controller_, "failed-to-find-text", G_CALLBACK(onNotFound), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
}

void FindBar::build() {
  bar_ = gtk_search_bar_new();
  field_ = gtk_search_entry_new();
  count_ = gtk_label_new("");
  gtk_widget_set_name(bar_, "orvex-find");
  gtk_widget_set_name(field_, "orvex-find-field");
  gtk_widget_set_name(count_, "orvex-find-matches");
  gtk_entry_set_width_chars(GTK_ENTRY(field_), 28);
  // Keeps its width as the count changes, so that the field does not move.
  gtk_label_set_width_chars(GTK_LABEL(count_), 20);
  gtk_label_set_xalign(GTK_LABEL(count_), 0.0F);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(row), field_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), count_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(bar_), row);
  gtk_search_bar_connect_entry(GTK_SEARCH_BAR(bar_), GTK_ENTRY(field_));
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(bar_), TRUE);
  gtk_box_pack_start(GTK_BOX(box_), bar_, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(box_), bar_, 0);
  gtk_widget_show_all(bar_);
  g_signal_connect(field_, "search-changed", G_CALLBACK(onSearchChanged), this);
  // The close button and the field's own Esc end the search as closing does.
  g_signal_connect(bar_, "notify::search-mode-enabled", G_CALLBACK(onModeChanged), this);
}

FindBar::~FindBar() {
  g_signal_handlers_disconnect_by_data(controller_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(controller_);
  if (currentMatchStyle_ != nullptr) webkit_user_style_sheet_unref(currentMatchStyle_);
}

void FindBar::open() {
  if (bar_ == nullptr) build();
  const bool wasOpen = isOpen();
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), TRUE);
  if (!wasOpen) {
    markCurrentMatch(true);
    if (!term_.empty()) gtk_entry_set_text(GTK_ENTRY(field_), term_.c_str());
  }
  gtk_widget_grab_focus(field_);
  gtk_editable_select_region(GTK_EDITABLE(field_), 0, -1);
}

void FindBar::markCurrentMatch(bool marked) {
  WebKitUserContentManager* scripts = webkit_web_view_get_user_content_manager(view_);
  if (currentMatchStyle_ == nullptr) {
    currentMatchStyle_ =
        webkit_user_style_sheet_new(kCurrentMatchStyle, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  }
  if (marked) {
    webkit_user_content_manager_add_style_sheet(scripts, currentMatchStyle_);
  } else {
    webkit_user_content_manager_remove_style_sheet(scripts, currentMatchStyle_);
  }
}

void FindBar::close() {
  if (bar_ != nullptr) gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), FALSE);
}

bool FindBar::isOpen() const {
  return bar_ != nullptr && gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar_)) != FALSE;
}

// The window's focus, whether or not the window itself is the active one.
bool FindBar::fieldHasFocus() const {
  return field_ != nullptr && gtk_widget_is_focus(field_) != FALSE;
}

void FindBar::next() {
  if (!isOpen() || !tally_.matches().searching) return;
  tally_.next();
  show();
  webkit_find_controller_search_next(controller_);
}

void FindBar::previous() {
  if (!isOpen() || !tally_.matches().searching) return;
  tally_.previous();
  show();
  webkit_find_controller_search_previous(controller_);
}

void FindBar::search() {
  const gchar* term = gtk_entry_get_text(GTK_ENTRY(field_));
  // The bar empties its field as it closes; what the person left in it is kept.
  if (isOpen()) term_ = term != nullptr ? term : "";
  const bool searching = isOpen() && term != nullptr && *term != '\0';
  tally_.begin(searching);
  show();
  if (!searching) {
    webkit_find_controller_search_finish(controller_);
    return;
  }
  // Counted first, so that the count is there when the first match is shown.
  webkit_find_controller_count_matches(controller_, term, kFindOptions, kMostCounted);
  webkit_find_controller_search(controller_, term, kFindOptions, kMostCounted);
}

void FindBar::closed() {
  tally_.begin(false);
  show();
  markCurrentMatch(false);
  webkit_find_controller_search_finish(controller_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::show() {
  if (count_ != nullptr) gtk_label_set_text(GTK_LABEL(count_), describe(tally_.matches()).c_str());
}

void FindBar::onSearchChanged(GtkSearchEntry*, gpointer self) {
  static_cast<FindBar*>(self)->search();
}

void FindBar::onModeChanged(GObject*, GParamSpec*, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (!bar->isOpen()) bar->closed();
}

// The engine says G_MAXUINT for more than it was asked to count.
void FindBar::onCounted(WebKitFindController*, guint count, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  const bool more = count > kMostCounted;
  bar->tally_.counted(static_cast<int>(more ? kMostCounted : count), more);
  bar->show();
}

void FindBar::onFound(WebKitFindController*, guint, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  bar->tally_.found();
  bar->show();
}

void FindBar::onNotFound(WebKitFindController*, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  bar->tally_.notFound();
  bar->show();
}

// A new document has other matches: the open bar looks for its term again.
void FindBar::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (event == WEBKIT_LOAD_FINISHED && bar->isOpen()) bar->search();
}

}  // namespace orvex::host::gtk
