#include "host/gtk/link_hand_out.h"

#include <array>
#include <string_view>

#include "host/gtk/local_scheme.h"
#include "host/window/link_hand_out.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kHandOutKey = "orvex-link-hand-out";

struct LinkHandOut {
  std::function<void(const std::string&)> open;
  GestureAllowance allowance;
};

LinkHandOut& handOutOf(gpointer data) { return *static_cast<LinkHandOut*>(data); }

gboolean notePress(GtkWidget*, GdkEvent*, gpointer data) {
  handOutOf(data).allowance.personActed();
  return FALSE;
}

const char* addressOf(WebKitNavigationAction* action) {
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri != nullptr ? uri : "";
}

// A form's submission would lose its body on the way out, so it is never handed out.
bool isFormSubmission(WebKitNavigationAction* action) {
  const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
  return kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
         kind == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
}

// Only what the person asked for goes out: the engine must call it a gesture and a press of
// theirs must be left to spend. Alt and Meta clicks are never handed out, as in the opener's
// link script.
void handOutIfAsked(LinkHandOut& handOut, WebKitNavigationAction* action, bool schemeFits) {
  if (!schemeFits || isFormSubmission(action)) return;
  if (!webkit_navigation_action_is_user_gesture(action)) return;
  constexpr guint kNeverOut = GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK;
  if ((webkit_navigation_action_get_modifiers(action) & kNeverOut) != 0) return;
  if (!handOut.allowance.take()) return;
  if (handOut.open) handOut.open(addressOf(action));
}

// Reached by window.open; a target=_blank click is settled in decide-policy first. Returning no
// view opens nothing.
GtkWidget* newWindowAsked(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  handOutIfAsked(handOutOf(data), action, handedOutAddress(addressOf(action)));
  return nullptr;
}

// This engine reports a middle or Ctrl/Shift click as an ordinary navigation, which would
// replace the page in place.
bool asksForNewWindow(WebKitNavigationAction* action) {
  const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
  if (kind != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      kind != WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED) {
    return false;
  }
  return webkit_navigation_action_get_mouse_button(action) == 2 ||
         (webkit_navigation_action_get_modifiers(action) & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) !=
             0;
}

gboolean decideNavigation(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  LinkHandOut& handOut = handOutOf(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* address = addressOf(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || asksForNewWindow(action)) {
    handOutIfAsked(handOut, action, handedOutAddress(address));
  } else {
    const std::string local = localOriginAddress();
    const std::string_view localScheme = std::string_view(local).substr(0, local.find(':'));
    // The engine's own viewer of PDF documents is a scheme of its own.
    const std::array<std::string_view, 9> shown{
        "http",     "https", "about", "data", "blob", "file", "javascript", "webkit-pdfjs-viewer",
        localScheme};
    const InPlace route = inPlaceNavigation(address, shown);
    if (route == InPlace::Show) return FALSE;
    if (route == InPlace::HandOut) handOutIfAsked(handOut, action, true);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void handOutPersonsLinks(WebKitWebView* view,
                         std::function<void(const std::string&)> openInBrowser) {
  auto* handOut = new LinkHandOut{std::move(openInBrowser), {}};
  g_object_set_data_full(
      G_OBJECT(view), kHandOutKey, handOut,
      +[](gpointer p) { delete static_cast<LinkHandOut*>(p); });
  g_signal_connect(view, "button-press-event", G_CALLBACK(notePress), handOut);
  g_signal_connect(view, "key-press-event", G_CALLBACK(notePress), handOut);
  g_signal_connect(view, "create", G_CALLBACK(newWindowAsked), handOut);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decideNavigation), handOut);
}

}  // namespace orvex::host::gtk
