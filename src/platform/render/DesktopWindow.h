#pragma once

#include <memory>
#include <string>

namespace platform {

class RunLoop;

// The phone's screen as a desktop window (SDL2): the main screen's bounds in points, drawn at a
// whole number of pixels a point. It turns to landscape while the screen in front supports only
// landscape, and back, lying wholly on its display in both shapes (WindowPlan). It is one window
// from its opening to its end.
//
// The window shares the run loop: the loop waits on the display connection's descriptor and
// the window drains SDL's queue when it is readable, and again after every turn of the loop
// (events the display library read while the loop was busy are already queued). It draws after
// a turn in which a view changed or the user did something, never while the loop is idle.
//
// The mouse is a finger (press, move, lift: a drag goes to the view under it as touches, or
// scrolls the scroll view under it, which past its top pulls to refresh), the wheel scrolls (with
// shift, or tilted, sideways),
// typed text (the input method's included) and the editing keys (return, backspace, delete, the
// arrows, home, end, each with shift selecting, tab and shift+tab, ctrl+A selecting all, ctrl+C
// and ctrl+insert copying, ctrl+X and shift+delete cutting, ctrl+V and shift+insert pasting)
// go to the first responder; return and escape answer an alert that is up, and escape closes
// the sheet, picker, menu, search or picture browser in front. Minimising and restoring the
// window send the application to the background and back; closing it stops the run loop.
class DesktopWindow {
public:
    struct Options {
        double scale = 0;   // pixels a point; 0: 2 when the display is tall enough, else 1
        std::string title = "teacher-client";
    };

    // Null, with the reason in error, when no display can be opened.
    static std::unique_ptr<DesktopWindow> open(const Options& options, std::string* error = nullptr);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Joins the loop (before run()); the window then lives until it is destroyed.
    void attach(RunLoop& loop);
    double scale() const;
    // Whether there is a display to open a window on (DISPLAY or WAYLAND_DISPLAY set).
    static bool displayAvailable();

    struct State;

private:
    explicit DesktopWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace platform
