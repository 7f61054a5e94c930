#pragma once

#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class Painter;
class CairoPainter;

// The surface the screen is drawn on, in the desktop window and in pictures alike: opaque RGB
// pixels that start white, with a painter that draws in points. Whatever a view clears shows as
// the window shows it (black), so a picture never hides what a user would see.
class ScreenCanvas {
public:
    ScreenCanvas(int pixelWidth, int pixelHeight, double pixelsPerPoint);
    ~ScreenCanvas();
    ScreenCanvas(const ScreenCanvas&) = delete;
    ScreenCanvas& operator=(const ScreenCanvas&) = delete;

    Painter& painter();
    // The pixels, flushed: 32 bits each, 0x00RRGGBB, rows `stride` bytes apart.
    const unsigned char* pixels() const;
    int width() const;
    int height() const;
    int stride() const;
    cairo_surface_t* surface() const { return surface_; }

private:
    struct Context;
    cairo_surface_t* surface_ = nullptr;
    std::unique_ptr<Context> context_;
};

}  // namespace platform
