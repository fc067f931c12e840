#include "host/gtk/script_dialogs.h"

#include <string>

#include "host/gtk/page_dialog_layout.h"
#include "host/gtk/permission_prompt.h"
#include "host/gtk/persons_navigation.h"
#include "host/gtk/view_origin.h"
#include "host/guards/dialog_gate.h"
#include "host/guards/dialog_speaker.h"
#include "host/guards/dialog_text.h"

namespace orvex::host::gtk {
namespace {

struct Shown;

struct ViewDialogs {
  GtkWindow* window;
  const ScriptDialogs::Leaving* leaving;
  DialogGate gate;
  Shown* current = nullptr;  // the dialog on screen
  // Of the document the view committed last. Not the view's address at the time a dialog comes:
  // while a load the program started is on its way, that already names the site loading, whose
  // page is not yet shown.
  std::string origin = {};

  ~ViewDialogs();
};

// One dialog on screen; the engine waits for it.
struct Shown {
  ViewDialogs* owner;          // null once the view is gone
  WebKitScriptDialog* dialog;  // one reference until it is answered
  GtkWidget* widget = nullptr;
  GtkWidget* entry = nullptr;
  GtkWidget* stop = nullptr;
  bool answered = false;
};

// The owner is cleared first because destroying the widget runs answer through its "destroy"
// handler, and answer must then leave this half-destroyed object alone.
ViewDialogs::~ViewDialogs() {
  if (current == nullptr) return;
  current->owner = nullptr;
  gtk_widget_destroy(current->widget);
}

bool leaving(WebKitScriptDialog* dialog) {
  return webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
}

void answer(Shown* shown, gint response) {
  if (shown->answered) return;
  shown->answered = true;
  WebKitScriptDialog* dialog = shown->dialog;
  const bool accepted = response == GTK_RESPONSE_ACCEPT;
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, accepted);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      if (accepted) {
        webkit_script_dialog_prompt_set_text(dialog, gtk_entry_get_text(GTK_ENTRY(shown->entry)));
      }
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  ViewDialogs* owner = shown->owner;
  if (owner == nullptr) {
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
    return;
  }
  owner->current = nullptr;
  if (leaving(dialog)) {
    if (!accepted && owner->leaving->stayed) owner->leaving->stayed(owner->window);
  } else {
    const bool stop =
        shown->stop != nullptr && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(shown->stop));
    owner->gate.closed(DialogGate::Clock::now(), stop);
  }
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
}

// Answers without showing anything, as a dismissed dialog would be answered.
void dismiss(WebKitScriptDialog* dialog) {
  // Alerts have no result and a prompt without a text is already a cancelled one, so just the two
  // yes-or-no kinds need an answer set.
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT &&
      webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_PROMPT) {
    webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  }
}

gboolean show(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  auto* owner = static_cast<ViewDialogs*>(data);
  // Used up for every dialog, shown or not, so that no announcement is left to name another.
  const AskingOrigin caller = dialogCaller(view);
  const bool beforeLeaving = leaving(dialog);
  if ((owner->gate.stopped() && !beforeLeaving) || owner->current != nullptr) {
    dismiss(dialog);
    return TRUE;
  }
  const std::string& page = owner->origin;
  const std::string who = beforeLeaving ? (page.empty() ? std::string("This page") : page)
                                        : dialogSpeaker(page, caller);
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  // The question before leaving is not modal: a modal one would swallow the window's close
  // button, and closing again is how the person leaves a page that would not let them.
  const auto flags =
      beforeLeaving
          ? GTK_DIALOG_DESTROY_WITH_PARENT
          : static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  GtkWidget* widget = gtk_message_dialog_new(
      owner->window, flags, beforeLeaving ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      GTK_BUTTONS_NONE, "%s", beforeLeaving ? "Leave this page?" : (who + " says").c_str());
  gtk_window_set_title(GTK_WINDOW(widget), who.c_str());
  auto* shown = new Shown{owner, webkit_script_dialog_ref(dialog), widget};
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(widget));
  if (beforeLeaving) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(widget), "%s",
                                             "Changes you made may not be saved.");
  } else {
    addPageText(GTK_MESSAGE_DIALOG(widget),
                shapeDialogText(webkit_script_dialog_get_message(dialog)), owner->window);
  }
  setHeading(GTK_MESSAGE_DIALOG(widget));
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    shown->entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(shown->entry),
                       webkit_script_dialog_prompt_get_default_text(dialog));
    gtk_entry_set_activates_default(GTK_ENTRY(shown->entry), TRUE);
    gtk_container_add(GTK_CONTAINER(area), shown->entry);
  }
  if (!beforeLeaving && owner->gate.offersToStop(DialogGate::Clock::now())) {
    shown->stop = gtk_check_button_new_with_mnemonic("_Don't let this page show more dialogs");
    gtk_container_add(GTK_CONTAINER(area), shown->stop);
  }
  // Staying is what Enter does before leaving: a key pressed meaning to type must not throw a
  // draft away.
  const gint byDefault = beforeLeaving ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_ACCEPT;
  if (beforeLeaving) {
    gtk_dialog_add_buttons(GTK_DIALOG(widget), "_Stay", GTK_RESPONSE_CANCEL, "_Leave",
                           GTK_RESPONSE_ACCEPT, nullptr);
  } else if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
    gtk_dialog_add_button(GTK_DIALOG(widget), "_OK", GTK_RESPONSE_ACCEPT);
  } else {
    gtk_dialog_add_buttons(GTK_DIALOG(widget), "_Cancel", GTK_RESPONSE_CANCEL, "_OK",
                           GTK_RESPONSE_ACCEPT, nullptr);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(widget), byDefault);
  owner->current = shown;
  g_signal_connect(widget, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer s) {
                     answer(static_cast<Shown*>(s), response);
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   shown);
  // Gone with its window: the page gets the answer of a dismissed dialog.
  g_signal_connect_data(
      widget, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer s) {
        answer(static_cast<Shown*>(s), GTK_RESPONSE_CANCEL);
      }),
      shown, +[](gpointer s, GClosure*) { delete static_cast<Shown*>(s); }, GConnectFlags{});
  gtk_widget_show_all(widget);
  if (shown->entry == nullptr) {
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(widget), byDefault));
  }
  gtk_window_present(GTK_WINDOW(widget));
  if (beforeLeaving && owner->leaving->asked) owner->leaving->asked(owner->window);
  return TRUE;
}

}  // namespace

void ScriptDialogs::attach(WebKitWebView* view, GtkWindow* window) {
  auto* dialogs = new ViewDialogs{window, &leaving_, {}, nullptr};
  g_object_set_data_full(
      G_OBJECT(view), "orvex-script-dialogs", dialogs,
      +[](gpointer p) { delete static_cast<ViewDialogs*>(p); });
  g_signal_connect(view, "script-dialog", G_CALLBACK(show), dialogs);
  // A page's own new documents keep its series: only the person's navigation ends it.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer d) {
                     if (event == WEBKIT_LOAD_COMMITTED && personStartedDocument(v))
                       static_cast<ViewDialogs*>(d)->gate.personNavigated();
                   }),
                   dialogs);
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer d) {
                     if (event == WEBKIT_LOAD_COMMITTED)
                       static_cast<ViewDialogs*>(d)->origin = originOf(v);
                   }),
                   dialogs);
}

}  // namespace orvex::host::gtk
