#pragma once
// The host's context as App keeps it for the whole run, and the two ways App brings the
// main window back through the host.

#include "host_api.h"

namespace vestrel {

// What the entry point was given; null before it ran (and in tests that set none).
HostContext* hostContext();
void setHostContext(HostContext* context);

// Brings the main window back when it is hidden, closed or minimised, through the host's
// reopen call. With `focus` the window is also raised and activated when it was visible
// already. Without a host (or its application plug-in) nothing happens.
void showMainWindow(bool focus);

}  // namespace vestrel
