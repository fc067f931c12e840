#include "host/gtk/glib_error.h"

#include <gtest/gtest.h>

namespace orvex::host::gtk {
namespace {

// The kinds that callers act on: a cancelled call is no failure to report, and a portal without
// a method is asked the older way.
TEST(TakeError, GivesTheMessageOfTheKindCallersActOnAndFreesTheError) {
  const struct {
    GQuark domain;
    int code;
    ErrorKind kind;
  } cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, ErrorKind::Cancelled},
      {G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, ErrorKind::Unsupported},
      {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, ErrorKind::System},
      {G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, ErrorKind::System},
      // Same code, other domain: G_IO_ERROR_CANCELLED's number means something else here.
      {G_FILE_ERROR, G_IO_ERROR_CANCELLED, ErrorKind::System},
  };
  for (const auto& c : cases) {
    GError* error = g_error_new(c.domain, c.code, "what %s said", "the bus");
    const Error taken = takeError(error);
    EXPECT_EQ(taken.kind, c.kind) << g_quark_to_string(c.domain) << " " << c.code;
    EXPECT_EQ(taken.text, "what the bus said");
    EXPECT_EQ(error, nullptr);
  }
}

TEST(TakeError, WithoutAnErrorTheFallbackIsTheText) {
  GError* none = nullptr;
  EXPECT_EQ(takeError(none), (Error{ErrorKind::System, "unknown error"}));
  EXPECT_EQ(takeError(none, "no loader"), (Error{ErrorKind::System, "no loader"}));
}

}  // namespace
}  // namespace orvex::host::gtk
