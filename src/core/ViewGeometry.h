/*
 * Static helpers pairing a getter and a setter for each single frame or centre value; a setter
 * keeps the rest of the frame, so width, height and size changes hold the origin and move the
 * centre, while centre changes hold the size.
 */
#pragma once

#include "platform/gfx/Geometry.h"

namespace platform {
class View;
}

// Reading and setting one value of a view's frame (or of its centre) while the others stay.
class ViewGeometry {
public:
    static double x(const platform::View& view);
    static void setX(platform::View& view, double x);
    static double y(const platform::View& view);
    static void setY(platform::View& view, double y);
    static double width(const platform::View& view);
    static void setWidth(platform::View& view, double width);
    static double height(const platform::View& view);
    static void setHeight(platform::View& view, double height);
    // Size and origin each set two values together while the other two stay.
    static platform::Size size(const platform::View& view);
    static void setSize(platform::View& view, platform::Size size);
    static platform::Point origin(const platform::View& view);
    static void setOrigin(platform::View& view, platform::Point origin);
    static double centerX(const platform::View& view);
    static void setCenterX(platform::View& view, double x);
    static double centerY(const platform::View& view);
    static void setCenterY(platform::View& view, double y);
};
