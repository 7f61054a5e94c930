#pragma once

#include "platform/gfx/Geometry.h"

namespace platform {

class Window;

// Where the on-screen keyboard stands: a plain panel of the keyboard's colour, over every screen
// and below the alerts, that takes every touch there, so nothing beneath the keyboard answers a
// finger. It has no keys: typing comes from the desktop's keyboard.
class KeyboardPanel {
public:
    static constexpr double kLevel = 1500;

    // Places the panel at the keyboard's frame as the keyboard announces it; it hides once that
    // frame lies below the screen.
    static void follow(Rect keyboardFrame);
    static void hide();
    // The panel's window while it stands on the screen, else null.
    static Window* shown();
};

}  // namespace platform
