#pragma once

#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"

namespace platform {

class Painter;
class Window;

// A picture of views at a fixed scale of 2 pixels a point, on white, for saving as PNG and for
// tests that look at pixels. It is drawn on the desktop window's kind of surface (opaque), so it
// shows what a user sees. Its painter draws in points. The pictures of windows are taken after
// the pending layout pass, as the screen would show them.
class Snapshot {
public:
    static constexpr double kPixelsPerPoint = 2;

    explicit Snapshot(Size points);
    ~Snapshot();
    Snapshot(Snapshot&&) noexcept;
    Snapshot& operator=(Snapshot&&) noexcept;

    // The window alone, its top left at the picture's.
    static Snapshot ofWindow(Window& window);
    // Every window shown, back to front, over the main screen's bounds.
    static Snapshot ofScreen();

    Painter& painter();
    Size size() const { return points_; }
    // The colour of the pixel under a point, always opaque; clear outside the picture.
    Color pixelAt(Point point) const;
    // False when the file could not be written.
    bool writePng(const std::string& path) const;

private:
    struct Canvas;
    Size points_;
    std::unique_ptr<Canvas> canvas_;
};

// Saves a picture of the window as a PNG file; false when it could not be written.
bool snapshotWindow(Window& window, const std::string& path);
// Saves a picture of all windows shown (alerts included).
bool snapshotScreen(const std::string& path);

}  // namespace platform
