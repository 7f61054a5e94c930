#pragma once

#include "platform/gfx/Geometry.h"

#include <optional>

namespace platform {

// Where the desktop window lies and how large it draws, in the display's pixels. The screen it
// shows turns (a landscape screen in front), so the window has two shapes: the scale is one
// both fit at, and a turned window is moved as far as it must to lie wholly on its display.
class WindowPlan {
public:
    // What a window manager's title bar and frame take, when the window's own borders are not
    // known yet.
    static constexpr double kDecorationAllowance = 40;

    // Pixels a point: `wanted` when given (rounded, 1 to 4); else 2 when the screen of `points`
    // fits `usable` at 2 both upright and turned, with room for the decoration; else 1.
    static double scale(double wanted, Size points, Rect usable);
    // The window's content frame at its new `size`: turned about the centre of `current`, then
    // moved onto `usable` so that the content and its `borders` lie on it (on a display too
    // small for it, its top-left corner does).
    static Rect place(Rect current, Size size, Rect usable, EdgeInsets borders);

    // The content frame for the window lying at `current` that must draw at `size`. At the size
    // it had (a resize the window refuses) it keeps its top-left corner; at a new shape it turns
    // (place), and turning back, not moved since, it returns to where it was before the turn.
    // Either way it is kept on `usable` as place keeps it.
    Rect follow(Rect current, Size size, Rect usable, EdgeInsets borders);

private:
    std::optional<Size> asked_;        // the size it was last given
    std::optional<Rect> beforeTurn_;   // where it lay before the last turn
    Rect turnedTo_;                    // where that turn put it
};

}  // namespace platform
