#pragma once

namespace platform {

// Puts the interface layer's shared state back to a fresh start: tips, notices, alerts and
// sheets closed, no first responder, keyboard down, tab router empty, no finger on the screen,
// the standard phone screen. For tests and the screen-test harness.
void resetInterfaceState();

}  // namespace platform
