#include "host/gtk/desktop_instance.h"

namespace orvex::host::gtk {
namespace {

// A later start asked for the program: its windows come to the front, unminimised and focused.
void showWindows(GApplication* app, gpointer) {
  for (GList* w = gtk_application_get_windows(GTK_APPLICATION(app)); w != nullptr; w = w->next) {
    auto* window = GTK_WINDOW(w->data);
    gtk_window_deiconify(window);
    gtk_window_present(window);
  }
}

}  // namespace

void DesktopInstance::nameProgram(const std::string& appId) { g_set_prgname(appId.c_str()); }

DesktopInstance DesktopInstance::claim(const std::string& appId) {
  // The X11 class would otherwise be the name with a capital first letter, which no longer
  // matches the desktop entry.
  gdk_set_program_class(appId.c_str());

  DesktopInstance instance;
  if (!g_application_id_is_valid(appId.c_str())) return instance;
  GObjectPtr<GtkApplication> app{gtk_application_new(appId.c_str(), G_APPLICATION_DEFAULT_FLAGS)};
  GError* error = nullptr;
  // Without a session bus GLib registers the application as a lone primary instance.
  if (!g_application_register(G_APPLICATION(app.get()), nullptr, &error)) {
    g_clear_error(&error);
    return instance;
  }
  if (g_application_get_is_remote(G_APPLICATION(app.get()))) {
    // A run of a remote application asks the running instance to activate, sends the request
    // before it returns and leaves the bus as GLib expects.
    g_application_run(G_APPLICATION(app.get()), 0, nullptr);
    instance.handedOver_ = true;
    return instance;
  }
  g_signal_connect(app.get(), "activate", G_CALLBACK(showWindows), nullptr);
  instance.app_ = std::move(app);
  return instance;
}

DesktopInstance& DesktopInstance::operator=(DesktopInstance&& other) noexcept {
  if (this != &other) {
    release();
    app_ = std::move(other.app_);
    handedOver_ = other.handedOver_;
  }
  return *this;
}

DesktopInstance::~DesktopInstance() { release(); }

// GLib gives the name back only at the end of g_application_run. The windows are gone by now and
// nothing holds the application, so a run ends at once, unregistering as it ends.
void DesktopInstance::release() {
  if (!app_) return;
  g_application_run(G_APPLICATION(app_.get()), 0, nullptr);
  app_.reset();
}

void DesktopInstance::adopt(GtkWindow* window) {
  if (app_) gtk_application_add_window(app_.get(), window);
}

}  // namespace orvex::host::gtk
