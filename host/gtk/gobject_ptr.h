/*
 * Deleters for unique_ptr: one drops a single GObject reference, the other returns GLib-allocated
 * memory such as strings through g_free, which accepts null.
 */
#pragma once

#include <glib-object.h>

#include <memory>

namespace orvex::host::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

// Owns one reference of a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace orvex::host::gtk
