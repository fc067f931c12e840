/*
 * Feeds a tracker kept on the view with the navigations the engine is deciding, the ones the
 * program announces for the person and the start of each load, then reads back whether the person
 * started the document. Decisions and announcements carry the time they came; load starts do not.
 * The tracker is found by key on the view, so on a view that is not watched announcements are
 * dropped and the answer is false.
 */
#include "host/gtk/persons_navigation.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kNavigationKey = "orvex-persons-navigation";

PersonsNavigation* navigationOf(WebKitWebView* view) {
  return static_cast<PersonsNavigation*>(g_object_get_data(G_OBJECT(view), kNavigationKey));
}

NavigationKind kindOf(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationKind::Link;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return NavigationKind::Form;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return NavigationKind::History;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return NavigationKind::Reload;
    // Sending a form again is the engine's or the page's doing, never a click of the person's.
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_OTHER:
      return NavigationKind::Other;
  }
  // Reached only by a value the switch does not know, as a newer engine may send.
  return NavigationKind::Other;
}

// Navigations of every frame come here alike: the engine names none of them.
gboolean deciding(WebKitWebView* view, WebKitPolicyDecision* decision,
                  WebKitPolicyDecisionType type, gpointer) {
  // Response decisions come through this signal too and are of another class, so the cast below
  // needs this check.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  PersonsNavigation* navigation = navigationOf(view);
  if (navigation == nullptr) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  navigation->deciding({.kind = kindOf(webkit_navigation_action_get_navigation_type(action)),
                        .userGesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
                        .redirect = webkit_navigation_action_is_redirect(action) != FALSE},
                       PersonsNavigation::Clock::now());
  // FALSE passes the decision on to later handlers and the engine's default: this one only
  // observes.
  return FALSE;
}

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_STARTED) return;
  if (PersonsNavigation* navigation = navigationOf(view)) navigation->mainFrameStarted();
}

}  // namespace

void watchPersonsNavigations(WebKitWebView* view) {
  // The view owns the tracker and deletes it. Watch a view once: a second call would put an empty
  // tracker in its place and make both handlers run twice for each event.
  g_object_set_data_full(
      G_OBJECT(view), kNavigationKey, new PersonsNavigation(),
      +[](gpointer p) { delete static_cast<PersonsNavigation*>(p); });
  g_signal_connect(view, "decide-policy", G_CALLBACK(deciding), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), nullptr);
}

void personAsks(WebKitWebView* view, NavigationKind kind) {
  if (PersonsNavigation* navigation = navigationOf(view)) {
    navigation->personAsked(kind, PersonsNavigation::Clock::now());
  }
}

bool personStartedDocument(WebKitWebView* view) {
  const PersonsNavigation* navigation = navigationOf(view);
  return navigation != nullptr && navigation->personStarted();
}

}  // namespace orvex::host::gtk
