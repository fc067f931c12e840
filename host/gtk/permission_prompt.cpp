#include "host/gtk/permission_prompt.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/asking_frames.h"
#include "host/gtk/view_origin.h"
#include "host/page_scripts.h"

namespace orvex::embedded {
// Generated from host/gtk/scripts/*.js at build time.
std::string_view gtk_ask_hooks_script();
std::string_view gtk_ask_relay_script();
}  // namespace orvex::embedded

namespace orvex::host {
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

enum class Verdict { Ask, Allow, Deny };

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
constexpr const char* kAskingFramesKey = "orvex-asking-frames";

// Into every frame before the page's scripts; `world`: none for the page's own.
void addScript(WebKitUserContentManager* scripts, std::string_view source, const char* world) {
  const std::string text(source);
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
  constexpr auto start = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script =
      world != nullptr
          ? webkit_user_script_new_for_world(text.c_str(), frames, start, world, nullptr, nullptr)
          : webkit_user_script_new(text.c_str(), frames, start, nullptr, nullptr);
  webkit_user_content_manager_add_script(scripts, script);
  webkit_user_script_unref(script);
}

void onAnnouncement(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  if (text == nullptr) return;
  if (auto announcement = parseAskAnnouncement(text)) {
    static_cast<AskingFrames*>(data)->announce(std::move(*announcement),
                                               AskingFrames::Clock::now());
  }
  g_free(text);
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<AskingFrames*>(data)->clear();
}

// Who the question names: the requester the engine gives, else the frame that announced the
// call, else the page. When frames of different origins asked at once, the page is named and the
// answer holds for this request only: it may belong to any of them.
std::string requesterOf(WebKitWebView* view, Asking& asking) {
  if (asking.origin) return *asking.origin;
  auto* frames = static_cast<AskingFrames*>(g_object_get_data(
      G_OBJECT(webkit_web_view_get_user_content_manager(view)), kAskingFramesKey));
  if (!asking.announcedAs || frames == nullptr) return originOf(view);
  AskingOrigin who = frames->take(*asking.announcedAs, AskingFrames::Clock::now());
  switch (who.certainty) {
    case AskingOrigin::Certainty::Announced:
      return std::move(who.origin);
    case AskingOrigin::Certainty::Ambiguous:
      asking.remembered = false;
      break;
    case AskingOrigin::Certainty::Unannounced:
      break;
  }
  return originOf(view);
}

std::optional<PermissionAnswer> storedAnswer(const SitePermissionStore& store,
                                             const std::string& origin, const Asking& asking) {
  if (!asking.remembered || asking.permissions.empty()) return std::nullopt;
  bool allAllowed = true;
  for (SitePermission p : asking.permissions) {
    const auto answer = store.answer(origin, p);
    if (answer == PermissionAnswer::Deny) return PermissionAnswer::Deny;
    if (!answer) allAllowed = false;
  }
  return allAllowed ? std::optional(PermissionAnswer::Allow) : std::nullopt;
}

struct Question {
  PermissionPrompts* prompts;
  WebKitPermissionRequest* request;  // one reference, given back with the question
  std::string origin;
  std::vector<SitePermission> asked;
  bool remembered;
};

void answered(GtkDialog* dialog, gint response, gpointer data) {
  auto* question = static_cast<Question*>(data);
  // Closing the dialog is no answer: the page is refused this time and asked again next time.
  const bool allow = response == GTK_RESPONSE_ACCEPT;
  if (allow) {
    webkit_permission_request_allow(question->request);
  } else {
    webkit_permission_request_deny(question->request);
  }
  if (question->remembered &&
      (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT)) {
    question->prompts->remember(question->origin, question->asked,
                                allow ? PermissionAnswer::Allow : PermissionAnswer::Deny);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void ask(PermissionPrompts* prompts, GtkWindow* window, WebKitPermissionRequest* request,
         const std::string& origin, Asking asking) {
  const std::string who = origin.empty() ? "This page" : origin;
  GtkWidget* dialog = gtk_message_dialog_new(
      window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s wants to %s.", who.c_str(), asking.what.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Permission request");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT, "_Allow",
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  auto* question =
      new Question{prompts, WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), origin,
                   std::move(asking.permissions), asking.remembered && !origin.empty()};
  // A dialog that goes with its window unanswered drops the request, which the engine then
  // refuses.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(answered), question,
      +[](gpointer data, GClosure*) {
        auto* q = static_cast<Question*>(data);
        g_object_unref(q->request);
        delete q;
      },
      GConnectFlags{});
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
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
  g_object_set_data(G_OBJECT(view), "orvex-permission-window", window);
  // The view holds its script list for as long as it lives, so what hangs on the list outlives
  // every request of the view.
  WebKitUserContentManager* scripts = webkit_web_view_get_user_content_manager(view);
  auto* frames = new AskingFrames;
  g_object_set_data_full(
      G_OBJECT(scripts), kAskingFramesKey, frames,
      +[](gpointer p) { delete static_cast<AskingFrames*>(p); });
  webkit_user_content_manager_register_script_message_handler_in_world(scripts, kAskChannel,
                                                                       kBridgeWorld);
  const std::string signal = std::string("script-message-received::") + kAskChannel;
  g_signal_connect(scripts, signal.c_str(), G_CALLBACK(onAnnouncement), frames);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), frames);
  addScript(scripts, embedded::gtk_ask_hooks_script(), nullptr);
  addScript(scripts, embedded::gtk_ask_relay_script(), kBridgeWorld);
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
  if (!asking) {
    if (verdict == Verdict::Allow) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    return true;
  }
  const std::string origin = requesterOf(view, *asking);
  if (const auto stored = storedAnswer(store_, origin, *asking)) {
    if (*stored == PermissionAnswer::Allow) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    return true;
  }
  auto* window =
      static_cast<GtkWindow*>(g_object_get_data(G_OBJECT(view), "orvex-permission-window"));
  ask(this, window, request, origin, std::move(*asking));
  return true;
}

void PermissionPrompts::remember(const std::string& origin,
                                 const std::vector<SitePermission>& asked,
                                 PermissionAnswer answer) {
  bool changed = false;
  for (SitePermission p : asked) changed = store_.remember(origin, p, answer) || changed;
  if (!changed || !file_) return;
  if (auto saved = saveSitePermissions(*file_, store_); !saved) {
    std::fprintf(stderr, "orvex: the permission answer is not kept: %s\n", saved.error().c_str());
  }
}

}  // namespace orvex::host
