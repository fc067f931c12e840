// The floor that start-up and memory are measured against: the least a GTK program needs to show
// one page in WebKitGTK, in a window of the program's size and with a persistent profile as the
// program keeps one. Nothing else: no scripts, no bridge, no desktop services.
//
// bare_view [--sandbox] <address>: the profile lives under $XDG_DATA_HOME/orvex-bare-view; closing
// the window ends the program. --sandbox runs the web processes in the engine's sandbox, as the
// program does wherever bubblewrap can run.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const bool sandbox = argc == 3 && g_strcmp0(argv[1], "--sandbox") == 0;
  if (argc != 2 && !sandbox) {
    g_printerr("usage: %s [--sandbox] <address>\n", argv[0]);
    return 2;
  }
  const char* address = argv[argc - 1];
  gchar* data = g_build_filename(g_get_user_data_dir(), "orvex-bare-view", nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), "orvex-bare-view", nullptr);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data, "base-cache-directory", cache, nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_web_context_set_sandbox_enabled(context, sandbox);
  g_free(data);
  g_free(cache);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
  gtk_widget_show_all(window);
  gtk_main();

  g_object_unref(context);
  g_object_unref(manager);
  return 0;
}
