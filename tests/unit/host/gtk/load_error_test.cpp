/*
 * Checks how a failed page load is turned into a reason to show, or into none when nothing really
 * failed to arrive. The answer depends on the error's domain, its code and whether the machine is
 * online, so each row gives all three.
 */
#include "host/gtk/load_error.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

namespace orvex::host::gtk {
namespace {

// The engine's network process passes GLib's errors on by their domain's name, as measured with
// WebKitGTK 2.50: an unknown name gives g-resolver-error-quark 0, a closed port g-io-error-quark
// 39 (connection refused).
TEST(UnreachableBecause, NamesTheReasonAPersonCanActOn) {
  // Being offline overrides the error's own reason: a name not found is NameNotFound online but
  // Offline otherwise, and a refused connection changes likewise. It does not turn every error
  // into a reason, as the policy row with `online` false still gives none. An unreachable network
  // means Offline even when `online` is true.
  const struct {
    const char* domain;
    int code;
    bool online;
    std::optional<Unreachable> why;
  } cases[] = {
      {"g-resolver-error-quark", G_RESOLVER_ERROR_NOT_FOUND, true, Unreachable::NameNotFound},
      {"g-resolver-error-quark", G_RESOLVER_ERROR_TEMPORARY_FAILURE, true,
       Unreachable::NameNotFound},
      {"g-io-error-quark", G_IO_ERROR_HOST_NOT_FOUND, true, Unreachable::NameNotFound},
      {"g-resolver-error-quark", G_RESOLVER_ERROR_NOT_FOUND, false, Unreachable::Offline},
      {"g-io-error-quark", G_IO_ERROR_NETWORK_UNREACHABLE, true, Unreachable::Offline},
      {"g-io-error-quark", G_IO_ERROR_CONNECTION_REFUSED, true, Unreachable::NotAnswering},
      {"g-io-error-quark", G_IO_ERROR_TIMED_OUT, true, Unreachable::NotAnswering},
      {"g-io-error-quark", G_IO_ERROR_HOST_UNREACHABLE, true, Unreachable::NotAnswering},
      {"g-io-error-quark", G_IO_ERROR_CONNECTION_CLOSED, true, Unreachable::NotAnswering},
      {"g-io-error-quark", G_IO_ERROR_CONNECTION_REFUSED, false, Unreachable::Offline},
      {"g-tls-error-quark", G_TLS_ERROR_HANDSHAKE, true, Unreachable::NotSecure},
      {"g-tls-error-quark", G_TLS_ERROR_NOT_TLS, true, Unreachable::NotSecure},
      {"WebKitNetworkError", WEBKIT_NETWORK_ERROR_TRANSPORT, true, Unreachable::NotAnswering},
      {"WebKitNetworkError", WEBKIT_NETWORK_ERROR_FAILED, true, Unreachable::NotAnswering},
      // Nothing failed to arrive: no page of ours.
      {"WebKitNetworkError", WEBKIT_NETWORK_ERROR_CANCELLED, true, std::nullopt},
      {"g-io-error-quark", G_IO_ERROR_CANCELLED, true, std::nullopt},
      {"WebKitPolicyError", WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, true,
       std::nullopt},
      {"WebKitPolicyError", WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, false, std::nullopt},
      {"WebKitPluginError", WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, true, std::nullopt},
  };
  for (const auto& c : cases) {
    // The domain is made from its name, the form in which the network process passes it on, so
    // matching is tested on that text.
    GError* error = g_error_new_literal(g_quark_from_string(c.domain), c.code, "failed");
    EXPECT_EQ(unreachableBecause(error, c.online), c.why) << c.domain << " " << c.code;
    // The function only reads the error; the caller still owns it and must free it.
    g_error_free(error);
  }
  // No error at all gives no reason rather than a general one.
  EXPECT_EQ(unreachableBecause(nullptr, true), std::nullopt);
}

}  // namespace
}  // namespace orvex::host::gtk
