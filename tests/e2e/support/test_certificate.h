#pragma once

#include <gio/gio.h>

#include "host/gtk/gobject_ptr.h"

namespace orvex::testing {

// A certificate for 127.0.0.1 with its key, made afresh by the test (self-signed, so no system
// trusts it), for a loopback server that speaks TLS.
host::gtk::GObjectPtr<GTlsCertificate> selfSignedCertificate();

}  // namespace orvex::testing
