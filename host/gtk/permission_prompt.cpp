#include "host/gtk/permission_prompt.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/page_scripts.h"
#include "host/gtk/gobject_ptr.h"
#include "host/gtk/persons_navigation.h"
#include "host/gtk/user_scripts.h"
#include "host/gtk/view_origin.h"
#include "host/guards/asking_frames.h"
#include "host/guards/permission_questions.h"

namespace orvex::embedded {
// Generated from host/gtk/scripts/*.js at build time.
std::string_view gtk_ask_hooks_script();
std::string_view gtk_ask_relay_script();
}  // namespace orvex::embedded

namespace orvex::host::gtk {
namespace {

// What a request asks, in the words of the dialog ("<origin> wants to <what>.").
struct Asking {
  Asking(std::vector<SitePermission> p, std::string w, bool r = true,
         std::optional<std::string> o = std::nullopt)
      : permissions(std::move(p)), what(std::move(w)), remembered(r), origin(std::move(o)) {}

  std::vector<SitePermission> permissions;
  std::string what;
  // How the asking frame announces itself; none: the request cannot come from a frame's call.
  std::optional<AskKind> announcedAs;
  // Some requests are about a pair of sites rather than one origin: those are asked each time.
  bool remembered = true;
  std::optional<std::string> origin;  // set when the request names its own requester
};

Asking announced(Asking asking, AskKind kind) {
  asking.announcedAs = kind;
  return asking;
}

Asking userMedia(WebKitUserMediaPermissionRequest* request) {
  if (webkit_user_media_permission_is_for_display_device(request)) {
    return {{SitePermission::ScreenCapture}, "share your screen"};
  }
  const bool audio = webkit_user_media_permission_is_for_audio_device(request);
  const bool video = webkit_user_media_permission_is_for_video_device(request);
  if (audio && video) {
    return {{SitePermission::Camera, SitePermission::Microphone}, "use your camera and microphone"};
  }
  if (video) return {{SitePermission::Camera}, "use your camera"};
  return {{SitePermission::Microphone}, "use your microphone"};
}

// None: the request is answered without asking (`verdict` says how).
std::optional<Asking> classify(WebKitPermissionRequest* request, Verdict& verdict) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    return announced({{SitePermission::Notifications}, "show notifications"},
                     AskKind::Notifications);
  }
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
    return announced({{SitePermission::Geolocation}, "know your location"}, AskKind::Geolocation);
  }
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    return announced(userMedia(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request)), AskKind::Media);
  }
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    return announced({{SitePermission::DeviceInfo}, "know which cameras and microphones you have"},
                     AskKind::DeviceInfo);
  }
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) {
    return announced({{SitePermission::MediaKeys}, "play protected media"}, AskKind::MediaKeys);
  }
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    return announced({{SitePermission::Clipboard}, "read your clipboard"}, AskKind::Clipboard);
  }
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) {
    auto* access = WEBKIT_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request);
    const gchar* requesting =
        webkit_website_data_access_permission_request_get_requesting_domain(access);
    const gchar* current = webkit_website_data_access_permission_request_get_current_domain(access);
    return Asking{{SitePermission::StorageAccess},
                  std::string("use its cookies and data while you visit ") +
                      (current ? current : "this site"),
                  false,
                  std::string(requesting ? requesting : "")};
  }
  // The pointer is given back with Escape and nothing leaves the page: the lock is not asked
  // about, as on the other platform's web view.
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) {
    verdict = Verdict::Allow;
    return std::nullopt;
  }
  // Plug-in installation is not offered by this program.
  if (WEBKIT_IS_INSTALL_MISSING_MEDIA_PLUGINS_PERMISSION_REQUEST(request)) {
    verdict = Verdict::Deny;
    return std::nullopt;
  }
  return Asking{{}, "use a device or data of this computer", false};
}

constexpr const char* kAskChannel = "orvexPermissionAsk";
constexpr const char* kQuestionsKey = "orvex-permission-questions";
// Allow takes effect only after the dialog has been in front for this long, so a click meant
// for the page (a "double-click here" page) cannot land on it.
constexpr guint kAllowDelayMs = 1000;

void settle(WebKitPermissionRequest* request, bool allow) {
  if (allow) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

// What waits for the person's answer: one of the engine's permission requests, or something of
// ours such as a download held back. Called once, with the answer.
using Request = std::move_only_function<void(bool allow)>;

Request waitingFor(WebKitPermissionRequest* request) {
  return [held = GObjectPtr<WebKitPermissionRequest>(WEBKIT_PERMISSION_REQUEST(
              g_object_ref(request)))](bool allow) { settle(held.get(), allow); };
}

// What one view's pages ask: the origin of the document on screen, the frames' announcements,
// and the questions, one dialog at a time.
struct ViewQuestions {
  ViewQuestions(PermissionPrompts* p, GtkWindow* w) : prompts(p), window(w) {}
  ViewQuestions(const ViewQuestions&) = delete;
  ViewQuestions& operator=(const ViewQuestions&) = delete;

  PermissionPrompts* prompts;
  GtkWindow* window;
  AskingFrames frames;
  std::string origin;
  QuestionQueue<Request> queue;
  GtkWidget* dialog = nullptr;
  guint allowTimer = 0;

  ~ViewQuestions() {
    closeDialog();
    for (Request& r : queue.clear()) r(false);
  }

  void closeDialog() {
    if (allowTimer != 0) g_source_remove(allowTimer);
    allowTimer = 0;
    if (dialog == nullptr) return;
    GtkWidget* open = std::exchange(dialog, nullptr);
    g_signal_handlers_disconnect_by_data(open, this);
    gtk_widget_destroy(open);
  }

  // A new document: questions of the one before go unanswered, and its frames announce anew.
  void committed(WebKitWebView* view) {
    // A page that takes its question away by going on by itself, and asks again from the next
    // document, would flash question after question: that counts as the person closing it.
    if (const auto* shown = queue.current(); shown != nullptr && !personStartedDocument(view)) {
      prompts->dismissed(shown->question.origin);
    }
    // Read when a document commits: while a load is on its way the view's address is already
    // the one being loaded, which is not the page that asks.
    const std::string committedOrigin = originOf(view);
    origin = isSerialisedOrigin(committedOrigin) ? committedOrigin : std::string();
    frames.clear();
    closeDialog();
    for (Request& r : queue.clear()) r(false);
  }

  void add(PermissionQuestion question, Request request) {
    switch (queue.add(std::move(question), std::move(request))) {
      case QuestionQueue<Request>::Added::Refused:
        request(false);  // the queue took nothing
        break;
      case QuestionQueue<Request>::Added::Shown:
        showCurrent();
        break;
      default:
        break;
    }
  }

  void showCurrent();
  void answer(gint response);
  void holdAllow();
};

void ViewQuestions::showCurrent() {
  const auto* entry = queue.current();
  if (entry == nullptr) return;
  const PermissionQuestion& question = entry->question;
  dialog = gtk_message_dialog_new(
      window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question.text().c_str());
  if (const auto detail = question.detail()) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail->c_str());
  }
  gtk_window_set_title(GTK_WINDOW(dialog), "Permission request");
  const std::string refusal = "_" + question.refusal;
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), refusal.c_str(), GTK_RESPONSE_REJECT, "_Allow",
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer self) {
                     static_cast<ViewQuestions*>(self)->answer(response);
                   }),
                   this);
  // Gone with its window, unanswered: its requests are refused with the rest of the view's.
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* questions = static_cast<ViewQuestions*>(self);
                     questions->dialog = nullptr;
                     questions->closeDialog();
                     for (Request& r : questions->queue.clear()) r(false);
                   }),
                   this);
  // Coming back to the front counts as appearing anew.
  g_signal_connect(dialog, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) {
                     static_cast<ViewQuestions*>(self)->holdAllow();
                     return FALSE;
                   }),
                   this);
  holdAllow();
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
}

void ViewQuestions::holdAllow() {
  if (dialog == nullptr) return;
  GtkWidget* allow = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_sensitive(allow, FALSE);
  if (allowTimer != 0) g_source_remove(allowTimer);
  allowTimer = g_timeout_add(
      kAllowDelayMs,
      +[](gpointer self) {
        auto* questions = static_cast<ViewQuestions*>(self);
        questions->allowTimer = 0;
        if (questions->dialog != nullptr) {
          gtk_dialog_set_response_sensitive(GTK_DIALOG(questions->dialog), GTK_RESPONSE_ACCEPT,
                                            TRUE);
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

void ViewQuestions::answer(gint response) {
  auto entry = queue.answered();
  closeDialog();
  if (!entry) return;
  const bool allow = response == GTK_RESPONSE_ACCEPT;
  for (Request& r : entry->requests) r(allow);
  const PermissionQuestion& question = entry->question;
  // Closing the dialog is no answer: the page is refused this time and asked again, up to a
  // point. A refusal that is not kept counts the same, or a page could ask on and on.
  const bool kept =
      question.remembered && (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT);
  if (kept) {
    prompts->remember(question.origin, question.permissions,
                      allow ? PermissionAnswer::Allow : PermissionAnswer::Deny);
  } else if (!allow) {
    prompts->dismissed(question.origin);
  }
  showCurrent();
}

// A remembered answer (or a refusal prejudged) settles the request at once; anything else is
// asked on the view's window.
void judge(const SitePermissionStore& store, const Dismissals& dismissals, ViewQuestions& questions,
           PermissionQuestion question, AskingOrigin::Certainty certainty, Request request) {
  switch (prejudge(store, question, certainty, dismissals.silenced(question.origin))) {
    case Verdict::Allow:
      request(true);
      break;
    case Verdict::Deny:
      request(false);
      break;
    case Verdict::Ask:
      questions.add(std::move(question), std::move(request));
      break;
  }
}

ViewQuestions* questionsOf(WebKitWebView* view) {
  return static_cast<ViewQuestions*>(
      g_object_get_data(G_OBJECT(webkit_web_view_get_user_content_manager(view)), kQuestionsKey));
}

void onAnnouncement(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  if (text == nullptr) return;
  if (auto announcement = parseAskAnnouncement(text)) {
    static_cast<ViewQuestions*>(data)->frames.announce(std::move(*announcement),
                                                       AskingFrames::Clock::now());
  }
  g_free(text);
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<ViewQuestions*>(data)->committed(view);
}

GList* originList(const std::vector<std::string>& origins) {
  GList* list = nullptr;
  for (const std::string& origin : origins) {
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  return list;
}

}  // namespace

PermissionPrompts::PermissionPrompts(std::optional<std::filesystem::path> file)
    : file_(std::move(file)) {
  if (file_) store_ = loadSitePermissions(*file_);
}

void PermissionPrompts::attach(WebKitWebContext* context) {
  g_signal_connect(
      context, "initialize-notification-permissions",
      G_CALLBACK(+[](WebKitWebContext* c, gpointer self) {
        const SitePermissionStore& store = static_cast<PermissionPrompts*>(self)->store_;
        GList* allowed =
            originList(store.origins(SitePermission::Notifications, PermissionAnswer::Allow));
        GList* denied =
            originList(store.origins(SitePermission::Notifications, PermissionAnswer::Deny));
        webkit_web_context_initialize_notification_permissions(c, allowed, denied);
        g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
        g_list_free_full(denied, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
      }),
      this);
}

void PermissionPrompts::watch(WebKitWebView* view, GtkWindow* window) {
  // The view holds its script list for as long as it lives, so what hangs on the list outlives
  // every request of the view.
  WebKitUserContentManager* scripts = webkit_web_view_get_user_content_manager(view);
  auto* questions = new ViewQuestions(this, window);
  g_object_set_data_full(
      G_OBJECT(scripts), kQuestionsKey, questions,
      +[](gpointer p) { delete static_cast<ViewQuestions*>(p); });
  webkit_user_content_manager_register_script_message_handler_in_world(scripts, kAskChannel,
                                                                       kBridgeWorld);
  const std::string signal = std::string("script-message-received::") + kAskChannel;
  g_signal_connect(scripts, signal.c_str(), G_CALLBACK(onAnnouncement), questions);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), questions);
  addStartScript(scripts, embedded::gtk_ask_hooks_script());
  addStartScript(scripts, embedded::gtk_ask_relay_script(), kBridgeWorld);
  // Before the handler that shows notifications: the engine's copy of the answer may be one the
  // person took back.
  g_signal_connect(
      view, "show-notification",
      G_CALLBACK(
          +[](WebKitWebView* v, WebKitNotification* notification, gpointer self) -> gboolean {
            const auto* prompts = static_cast<const PermissionPrompts*>(self);
            if (prompts->remembered(v, SitePermission::Notifications) == PermissionAnswer::Allow) {
              return FALSE;
            }
            webkit_notification_close(notification);
            return TRUE;
          }),
      this);
  g_signal_connect(
      view, "permission-request",
      G_CALLBACK(+[](WebKitWebView* v, WebKitPermissionRequest* r, gpointer self) {
        return static_cast<gboolean>(static_cast<PermissionPrompts*>(self)->request(v, r));
      }),
      this);
}

bool PermissionPrompts::request(WebKitWebView* view, WebKitPermissionRequest* request) {
  Verdict verdict = Verdict::Ask;
  auto asking = classify(request, verdict);
  ViewQuestions* questions = questionsOf(view);
  if (!asking || questions == nullptr) {
    settle(request, asking.has_value() ? false : verdict == Verdict::Allow);
    return true;
  }
  PermissionQuestion question{
      .origin = asking->origin.value_or(questions->origin),
      .what = std::move(asking->what),
      .permissions = std::move(asking->permissions),
      .remembered = asking->remembered,
      .frame = std::nullopt,
  };
  auto certainty = AskingOrigin::Certainty::Unannounced;
  if (asking->announcedAs) {
    AskingOrigin who = questions->frames.take(*asking->announcedAs, AskingFrames::Clock::now());
    certainty = who.certainty;
    if (certainty == AskingOrigin::Certainty::Announced) question.frame = std::move(who.origin);
  }
  // Nothing is kept for a page that has no origin to name.
  if (question.origin.empty()) question.remembered = false;
  judge(store_, dismissals_, *questions, std::move(question), certainty, waitingFor(request));
  return true;
}

void PermissionPrompts::remember(const std::string& origin,
                                 const std::vector<SitePermission>& asked,
                                 PermissionAnswer answer) {
  std::vector<SiteAnswer> changes;
  for (SitePermission p : asked) {
    if (store_.remember(origin, p, answer)) changes.push_back({origin, p, answer});
  }
  if (changes.empty() || !file_) return;
  // Other instances may have kept answers meanwhile: the file's merged answers are adopted.
  if (auto saved = updateSitePermissions(*file_, changes)) {
    store_ = std::move(*saved);
  } else {
    std::fprintf(stderr, "orvex: the permission answer is not kept: %s\n", saved.error().c_str());
  }
}

void PermissionPrompts::askToDownload(WebKitWebView* view,
                                      std::move_only_function<void(bool allow)> decide) {
  ViewQuestions* questions = questionsOf(view);
  if (questions == nullptr) {
    decide(false);
    return;
  }
  PermissionQuestion question{
      .origin = questions->origin,
      .what = "download several files",
      .permissions = {SitePermission::AutomaticDownloads},
      .remembered = !questions->origin.empty(),
      .frame = std::nullopt,
      .refusal = "Block",
  };
  judge(store_, dismissals_, *questions, std::move(question), AskingOrigin::Certainty::Unannounced,
        std::move(decide));
}

void PermissionPrompts::dismissed(const std::string& origin) { dismissals_.count(origin); }

std::expected<void, std::string> PermissionPrompts::forget(const std::string& origin,
                                                           SitePermission permission) {
  store_.forget(origin, permission);
  if (!file_) return {};
  // Merged like an answer, so that neither this nor another instance's next save brings it back.
  const ForgottenAnswer forgotten[] = {{origin, permission}};
  auto saved = updateSitePermissions(*file_, {}, forgotten);
  if (!saved) return std::unexpected(saved.error());
  store_ = std::move(*saved);
  return {};
}

AskingOrigin dialogCaller(WebKitWebView* view) {
  ViewQuestions* questions = questionsOf(view);
  if (questions == nullptr) return {};
  return questions->frames.takeLast(AskKind::Dialog, AskingFrames::Clock::now());
}

std::optional<PermissionAnswer> PermissionPrompts::remembered(WebKitWebView* view,
                                                              SitePermission permission) const {
  const ViewQuestions* questions = questionsOf(view);
  if (questions == nullptr || questions->origin.empty()) return std::nullopt;
  return store_.answer(questions->origin, permission);
}

}  // namespace orvex::host::gtk
