#include "host/gtk/site_answers_dialog.h"

#include <algorithm>
#include <string>

#include "host/guards/site_answer_words.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kOriginKey = "orvex-site-answer-origin";
constexpr const char* kPermissionKey = "orvex-site-answer-permission";
constexpr const char* kPanelKey = "orvex-site-answers";
// The list grows with its answers up to this, then scrolls; never past half the screen's height,
// so that the dialog and its buttons fit a small screen.
constexpr int kMaxListHeight = 420;
constexpr int kListWidth = 420;
constexpr int kSpacing = 12;

struct Panel {
  PermissionPrompts* prompts;
  GtkWidget* scroller;
  GtkWidget* list;
  GtkWidget* empty;
  GtkWidget* notificationNote;
  GtkWidget* reloadNote;
  GtkWidget* fileError;
};

std::string originOf(GtkListBoxRow* row) {
  const auto* origin = static_cast<const char*>(g_object_get_data(G_OBJECT(row), kOriginKey));
  return origin != nullptr ? origin : "";
}

// Each origin's answers under one heading naming it.
void originHeading(GtkListBoxRow* row, GtkListBoxRow* before, gpointer) {
  const std::string origin = originOf(row);
  if (before != nullptr && originOf(before) == origin) {
    gtk_list_box_row_set_header(row, nullptr);
    return;
  }
  GtkWidget* heading = gtk_label_new(nullptr);
  gchar* markup = g_markup_printf_escaped("<b>%s</b>", origin.c_str());
  gtk_label_set_markup(GTK_LABEL(heading), markup);
  g_free(markup);
  // An origin may be long: its middle goes, the whole of it is in the tooltip.
  gtk_label_set_ellipsize(GTK_LABEL(heading), PANGO_ELLIPSIZE_MIDDLE);
  gtk_widget_set_tooltip_text(heading, origin.c_str());
  gtk_label_set_xalign(GTK_LABEL(heading), 0);
  gtk_widget_set_margin_top(heading, before != nullptr ? kSpacing : 0);
  gtk_widget_set_margin_bottom(heading, kSpacing / 3);
  gtk_widget_show(heading);
  gtk_list_box_row_set_header(row, heading);
}

bool listIsEmpty(GtkWidget* list) {
  GList* rows = gtk_container_get_children(GTK_CONTAINER(list));
  const bool empty = rows == nullptr;
  g_list_free(rows);
  return empty;
}

void showWhatIsLeft(Panel& panel) {
  const bool empty = listIsEmpty(panel.list);
  gtk_widget_set_visible(panel.scroller, !empty);
  gtk_widget_set_visible(panel.empty, empty);
}

void reset(GtkButton* button, gpointer data) {
  auto& panel = *static_cast<Panel*>(data);
  GtkWidget* row = gtk_widget_get_ancestor(GTK_WIDGET(button), GTK_TYPE_LIST_BOX_ROW);
  if (row == nullptr) return;
  const auto permission = static_cast<SitePermission>(
      GPOINTER_TO_INT(g_object_get_data(G_OBJECT(row), kPermissionKey)));
  if (auto forgotten = panel.prompts->forget(originOf(GTK_LIST_BOX_ROW(row)), permission);
      !forgotten) {
    const std::string text =
        "The answer is reset for now, but the file of answers could not be "
        "changed, so it comes back at the next start: " +
        forgotten.error();
    gtk_label_set_text(GTK_LABEL(panel.fileError), text.c_str());
    gtk_widget_show(panel.fileError);
  }
  // What the engine keeps of an answer in pages already open: the web process's copy of a
  // notification answer (see PermissionPrompts), and a document's refusal of the location, which
  // it no longer asks about. The person is told why a page may still go by the old answer.
  gtk_widget_show(permission == SitePermission::Notifications ? panel.notificationNote
                                                              : panel.reloadNote);
  gtk_widget_destroy(row);
  gtk_list_box_invalidate_headers(GTK_LIST_BOX(panel.list));
  showWhatIsLeft(panel);
}

GtkWidget* answerRow(Panel& panel, const SiteAnswer& answer) {
  GtkWidget* row = gtk_list_box_row_new();
  gtk_widget_set_name(row, "site-answer");
  gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(row), FALSE);
  gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(row), FALSE);
  g_object_set_data_full(G_OBJECT(row), kOriginKey, g_strdup(answer.origin.c_str()), g_free);
  g_object_set_data(G_OBJECT(row), kPermissionKey,
                    GINT_TO_POINTER(static_cast<int>(answer.permission)));
  GtkWidget* line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kSpacing);
  gtk_widget_set_margin_start(line, kSpacing);
  GtkWidget* what = gtk_label_new(std::string(permissionTitle(answer.permission)).c_str());
  gtk_label_set_xalign(GTK_LABEL(what), 0);
  gtk_label_set_ellipsize(GTK_LABEL(what), PANGO_ELLIPSIZE_END);
  gtk_widget_set_hexpand(what, TRUE);
  GtkWidget* said = gtk_label_new(std::string(answerTitle(answer.answer)).c_str());
  GtkWidget* button = gtk_button_new_with_mnemonic("_Reset");
  gtk_widget_set_name(button, "reset-site-answer");
  g_signal_connect(button, "clicked", G_CALLBACK(reset), &panel);
  gtk_box_pack_start(GTK_BOX(line), what, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(line), said, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(line), button, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(row), line);
  return row;
}

GtkWidget* wrappedLabel(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  // As narrow as it may get, a wrapping label asks for the height of a word a line: a width of
  // its own keeps the window from growing tall when a note appears.
  gtk_label_set_width_chars(GTK_LABEL(label), 50);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 50);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

int listHeightFor(GtkWindow* parent) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(parent));
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(parent));
  GdkMonitor* monitor = shown != nullptr ? gdk_display_get_monitor_at_window(display, shown)
                                         : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) return kMaxListHeight;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return std::clamp(area.height / 2, 1, kMaxListHeight);
}

}  // namespace

void showSiteAnswers(GtkWindow* parent, PermissionPrompts& prompts) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      "Site Answers", parent,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "_Close",
      GTK_RESPONSE_CLOSE, nullptr);
  gtk_window_set_resizable(GTK_WINDOW(dialog), TRUE);
  // As wide as the list, so that the wrapped sentences take their height for that width and not
  // for the narrowest the window could be.
  gtk_window_set_default_size(GTK_WINDOW(dialog), kListWidth + 4 * kSpacing, -1);
  auto* panel = new Panel{&prompts, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  g_object_set_data_full(
      G_OBJECT(dialog), kPanelKey, panel, +[](gpointer p) { delete static_cast<Panel*>(p); });

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_box_set_spacing(GTK_BOX(content), kSpacing);
  gtk_container_set_border_width(GTK_CONTAINER(content), kSpacing);
  gtk_box_pack_start(
      GTK_BOX(content),
      wrappedLabel("What you answered to each site. Reset an answer, and the site is asked again "
                   "the next time it wants to."),
      FALSE, FALSE, 0);

  panel->list = gtk_list_box_new();
  gtk_widget_set_name(panel->list, "site-answers");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(panel->list), GTK_SELECTION_NONE);
  gtk_list_box_set_header_func(GTK_LIST_BOX(panel->list), originHeading, nullptr, nullptr);
  for (const SiteAnswer& answer : prompts.answers()) {
    gtk_container_add(GTK_CONTAINER(panel->list), answerRow(*panel, answer));
  }
  panel->scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(panel->scroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(panel->scroller), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(panel->scroller),
                                             listHeightFor(parent));
  gtk_scrolled_window_set_min_content_width(GTK_SCROLLED_WINDOW(panel->scroller), kListWidth);
  gtk_container_add(GTK_CONTAINER(panel->scroller), panel->list);
  gtk_box_pack_start(GTK_BOX(content), panel->scroller, TRUE, TRUE, 0);

  panel->empty = wrappedLabel("No site has asked you anything yet.");
  gtk_widget_set_name(panel->empty, "no-site-answers");
  gtk_box_pack_start(GTK_BOX(content), panel->empty, FALSE, FALSE, 0);
  panel->notificationNote = wrappedLabel(
      "A page open now may read its old notification answer until Orvex starts "
      "again. Its notifications are not shown until you allow them anew, the next "
      "time it asks.");
  panel->reloadNote =
      wrappedLabel("A page open now may keep its old answer until it is loaded again.");
  panel->fileError = wrappedLabel("");
  gtk_widget_set_name(panel->notificationNote, "notification-answer-note");
  gtk_widget_set_name(panel->reloadNote, "reload-note");
  gtk_widget_set_name(panel->fileError, "answers-file-error");
  for (GtkWidget* note : {panel->notificationNote, panel->reloadNote, panel->fileError}) {
    gtk_widget_set_no_show_all(note, TRUE);
    gtk_box_pack_start(GTK_BOX(content), note, FALSE, FALSE, 0);
  }

  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer) {
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   nullptr);
  // The list or the sentence, decided before the window first takes its size: a window keeps
  // the height it was given for a list it does not show.
  gtk_widget_show_all(panel->list);
  for (GtkWidget* shownOrNot : {panel->scroller, panel->empty}) {
    gtk_widget_set_no_show_all(shownOrNot, TRUE);
  }
  showWhatIsLeft(*panel);
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace orvex::host::gtk
