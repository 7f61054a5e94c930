#pragma once

#include "platform/gfx/Geometry.h"

namespace platform {

// The phone's display: its bounds in points (the layouts assume 320 wide) and the status bar
// along its top edge. Tests and the orientation change set the bounds.
class MainScreen {
public:
    static Rect bounds();
    static void setBounds(Rect bounds);
    static double width() { return bounds().width; }
    static double height() { return bounds().height; }
    // A row that grows with its text holds at most this many screens of it: a long note or
    // answer shows whole, while a server's megabyte of text is measured and drawn no further.
    static constexpr int kMostScreensOfText = 10;
    static double mostTextHeight() { return kMostScreensOfText * height(); }
    static double scale();
    // True on a phone (the keyboard tracking and a few layouts are phone-only).
    static bool isPhone();
    static void setPhone(bool phone);
    // Back to the 320 x 568 phone with the status bar shown.
    static void reset();
};

// The status bar: 20 points high over the top of the screen unless hidden.
class StatusBar {
public:
    static bool isHidden();
    static void setHidden(bool hidden, bool animated = false);
    static Rect frame();
    static constexpr double kHeight = 20;
    // The front screen's wish: hidden while it wants it so, then back as it was before. True
    // when the bar changed.
    static bool follow(bool hiddenWanted);
};

}  // namespace platform
