#pragma once

#include "platform/gfx/Geometry.h"

#include <functional>
#include <string>

namespace platform {

class View;
enum class CaretMove;

// Drives the interface as a user's finger and keyboard would: a touch lands on the view that
// hit-testing finds at a screen point (over every shown window), controls and tap recognisers
// take it from there, and a finger that moves past a small slop in a direction a scroll view
// under it can scroll moves that scroll view (a control it started on loses the touch and
// fires nothing). Typing goes to the first responder. Layout runs before every touch, as a
// user only touches what was drawn.
class UserInput {
public:
    // A finger down, moved and lifted at screen points. press returns the view hit.
    static View* press(Point screen);
    static void move(Point screen);
    static void release(Point screen);
    static void cancel();

    // A tap (tapCount 2: a double tap) at a screen point; returns the view hit.
    static View* tap(Point screen, int tapCount = 1);
    // A tap at the centre of the view; nothing when it is not shown on screen.
    static View* tap(const View& view);
    // Two fingers spreading (scale above 1) or closing around a screen point, in steps: the
    // nearest pinch recogniser or zooming scroll view above the view there follows them (the
    // scroll view keeps the point between the fingers where it is).
    static void pinch(Point screen, double scale, int steps = 4);
    // Notches of the mouse wheel with the pointer at a screen point (positive y: towards the
    // end of the content, as a finger moving up): a view under the pointer that turns by the
    // wheel takes them, else the scroll view a finger moving the same way would move scrolls
    // kWheelStep points a notch (a paging one turns a whole page).
    static void wheel(Point screen, Point notches);
    static constexpr double kWheelStep = 40;
    // A tap of two fingers (tapCount 2: twice) at a screen point; returns the view hit.
    static View* twoFingerTap(Point screen, int tapCount = 1);
    // Press at `from`, move to `to` in steps, lift.
    static void drag(Point from, Point to, int steps = 8);

    // Keys into the first responder; false when nothing takes typing.
    static bool type(const std::string& text);
    static bool deleteBackward();
    static bool pressReturn();
    // A line break typed into the focused text view (Shift+Return on the desktop), also where
    // the return key does something else; false when the focus is not on a text view.
    static bool typeLineBreak();
    // True while typeLineBreak hands its line break to the text view.
    static bool typingLineBreak();

    // The editing keys of a desktop keyboard. While an alert is up, Return (pressReturn) presses
    // its button that is not the cancel button (its only button, when it has one) and Escape its
    // cancel button (or its only button); otherwise they go to the first responder: the arrows,
    // Home and End move the insertion point (with Shift, extending the selection), Delete takes
    // the selection or the character after it.
    static bool moveInsertionPoint(CaretMove move, bool extendSelection = false);
    static bool deleteForward();
    // Without an alert, Escape goes to the frontmost view shown that has a cancel or close of its
    // own (a sheet, a picker, a menu, a photo browser, a search); with none, it ends editing;
    // false when nothing takes it.
    static bool pressEscape();
    // Ctrl+A: the focused input's whole text selected.
    static bool selectAll();
    // Ctrl+C and Ctrl+X: the selection written to the clipboard (a secret never is); cut then
    // removes it as Delete would. False when nothing selected went.
    static bool copy();
    static bool cut();
    // Tab (backwards: Shift+Tab) moves the focus to the next text input of the first responder's
    // window, top to bottom, then left to right, round to the first; with no focus, to the first
    // (last) input of the frontmost window. Inputs that are hidden, disabled or no tab stop are
    // passed over.
    static bool tab(bool backwards = false);
    // The clipboard's text typed at the insertion point (Ctrl+V, Shift+Insert), within the
    // input's limits as typing is; a one-line input takes line breaks as spaces.
    static bool paste();
    // Where paste reads the clipboard and copy writes it (the desktop window's; a test's own).
    // None: nothing pastes, nothing is copied.
    static void setClipboard(std::function<std::string()> read,
                             std::function<void(const std::string&)> write = nullptr);

    // Forgets the finger and any tap in progress (tests start clean).
    static void reset();
};

}  // namespace platform
