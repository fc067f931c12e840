#include "host/gtk/readable_warning.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "host/window/text_contrast.h"

namespace orvex::host::gtk {
namespace {

constexpr const char* kCssKey = "orvex-readable-warning";

struct Shade {
  GtkCssProvider* provider = gtk_css_provider_new();
  std::string css;
  ~Shade() { g_object_unref(provider); }
};

Rgb themeColour(GtkStyleContext* style, const char* name, Rgb fallback) {
  GdkRGBA colour{};
  if (!gtk_style_context_lookup_color(style, name, &colour)) return fallback;
  return {colour.red, colour.green, colour.blue};
}

int byte(double channel) { return static_cast<int>(std::lround(channel * 255)); }

void shade(GtkWidget* label, gpointer) {
  auto* state = static_cast<Shade*>(g_object_get_data(G_OBJECT(label), kCssKey));
  GtkStyleContext* style = gtk_widget_get_style_context(label);
  // The theme's own names, not the label's colour, which is already ours.
  const Rgb wanted = themeColour(style, "error_color", {0.8, 0, 0});
  const Rgb background = themeColour(style, "theme_bg_color", {1, 1, 1});
  // A little above the floor: the colour is written in whole bytes.
  const Rgb readable = readableOn(wanted, background, kReadableContrast + 0.1);
  char css[64];
  std::snprintf(css, sizeof css, "label { color: rgb(%d, %d, %d); }", byte(readable.red),
                byte(readable.green), byte(readable.blue));
  // Loading restyles the label, which calls this again: only a change is loaded.
  if (state->css == css) return;
  state->css = css;
  gtk_css_provider_load_from_data(state->provider, css, -1, nullptr);
}

}  // namespace

void keepWarningReadable(GtkWidget* label) {
  auto* state = new Shade;
  g_object_set_data_full(
      G_OBJECT(label), kCssKey, state, +[](gpointer p) { delete static_cast<Shade*>(p); });
  gtk_style_context_add_class(gtk_widget_get_style_context(label), "error");
  gtk_style_context_add_provider(gtk_widget_get_style_context(label),
                                 GTK_STYLE_PROVIDER(state->provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_signal_connect(label, "style-updated", G_CALLBACK(shade), nullptr);
  shade(label, nullptr);
}

}  // namespace orvex::host::gtk
