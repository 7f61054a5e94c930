#pragma once

#include "platform/device/Location.h"

#include <string>

namespace platform {

// A place marked on a map: where, and the title its callout shows.
class MapAnnotation {
public:
    virtual ~MapAnnotation() = default;
    Coordinate coordinate;
    std::string title;
    // The map's own mark of the user's position.
    virtual bool isUserLocation() const { return false; }
};

// A plain marked point, placed by a screen.
class PointAnnotation : public MapAnnotation {};

// The user's position, kept by the map while it shows the user's location.
class UserLocationAnnotation : public MapAnnotation {
public:
    UserLocationAnnotation() { title = "当前位置"; }
    bool isUserLocation() const override { return true; }
};

}  // namespace platform
