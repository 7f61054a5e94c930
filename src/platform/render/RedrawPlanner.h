#pragma once

#include "platform/gfx/Geometry.h"

#include <cstdint>

namespace platform {

// What a window draws after a turn of the loop: everything when any view changed in a way the
// display generation counts (or something the views do not count happened, as an exposure or a
// touch), else only the damaged part of the screen (a blink, a spinner's step, a view moved by
// its place alone), else nothing.
class RedrawPlanner {
public:
    enum class Kind { Nothing, Part, Whole };
    struct Plan {
        Kind kind = Kind::Nothing;
        Rect part;   // screen points, for Part
    };

    // Takes the damage noted so far. `outsideChange`: the window's pixels may be gone.
    Plan next(bool outsideChange);
    // After a whole drawing: what is on screen is the current generation (laying out may itself
    // have marked views).
    void drewWhole();

private:
    uint64_t drawnGeneration_ = 0;
    bool drawnOnce_ = false;
};

}  // namespace platform
