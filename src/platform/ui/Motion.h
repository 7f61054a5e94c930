#pragma once

namespace platform {

// A move the screen makes by itself for a while (a screen sliding in or out, a tab switching, a
// list scrolling to a place, an animation until its completion has run), counted while it lasts: a script's picture waits until none is
// under way. The one moving holds it from the move's start and lets it go at the move's end,
// whether the move finished or was cut short.
class Motion {
public:
    Motion();
    ~Motion();
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;

    // How many moves are under way now.
    static int underWay();
};

}  // namespace platform
