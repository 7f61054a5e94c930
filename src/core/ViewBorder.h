#pragma once

#include "platform/gfx/Geometry.h"

namespace platform {
class View;
}

// Lines along chosen sides of a view, in a colour, laid over its content. They are placed from
// the view's frame at the time of the call and stay there if the view is resized later.
class ViewBorder {
public:
    enum Side : unsigned { Left = 1, Right = 2, Top = 4, Bottom = 8 };

    // One line for each side set, in the order left, right, top, bottom.
    static void addBoard(platform::View& view, unsigned sides, double borderWidth, platform::Color borderColor);
};
