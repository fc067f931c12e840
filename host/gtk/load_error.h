#pragma once

#include <glib.h>

#include <optional>

#include "host/window/unreachable_page.h"

namespace orvex::host::gtk {

// Why a failed load of a web address means its server is out of reach, from the error the engine
// reports (its own network errors, and GLib's resolver, I/O and TLS errors it passes on) and
// whether the system says it is on a network. None for failures that are not about reaching the
// server (stopped, turned into a download, refused by policy), which get no page of ours.
std::optional<Unreachable> unreachableBecause(const GError* error, bool online);

}  // namespace orvex::host::gtk
