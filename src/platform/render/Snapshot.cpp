/*
 * Renders view trees into an offscreen pixel canvas and reads the result back. Both factories call
 * Window::layoutAll first, then draw with drawViewTree through the canvas's painter. The free
 * functions pair a factory with writePng. Snapshot owns the canvas through a unique pointer, so a
 * snapshot can be moved.
 */
#include "platform/render/Snapshot.h"

#include "platform/gfx/Painter.h"
#include "platform/render/ScreenCanvas.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <cmath>
#include <ranges>

namespace platform {

struct Snapshot::Canvas : ScreenCanvas {
    // Pixel counts round up, so a fractional edge keeps its last partial pixel: 100.3 points make
    // ceil(200.6) = 201 pixels.
    explicit Canvas(Size points)
        : ScreenCanvas(static_cast<int>(std::ceil(points.width * kPixelsPerPoint)),
                       static_cast<int>(std::ceil(points.height * kPixelsPerPoint)), kPixelsPerPoint)
    {
    }
};

Snapshot::Snapshot(Size points) : points_(points), canvas_(std::make_unique<Canvas>(points)) {}
Snapshot::~Snapshot() = default;
Snapshot::Snapshot(Snapshot&&) noexcept = default;
Snapshot& Snapshot::operator=(Snapshot&&) noexcept = default;

Snapshot Snapshot::ofWindow(Window& window)
{
    Window::layoutAll();
    const Rect frame = window.frame();
    Snapshot snapshot(frame.size());
    // Window frames are in screen points, so shifting by the frame's origin puts the window's top
    // left at the picture's origin.
    snapshot.painter().translate(-frame.x, -frame.y);
    drawViewTree(window, snapshot.painter());
    return snapshot;
}

Snapshot Snapshot::ofScreen()
{
    Window::layoutAll();
    Snapshot snapshot(MainScreen::bounds().size());
    // Windows are drawn in reverse order, so the first one listed is painted last and ends on top.
    for (Window* window : Window::windows() | std::views::reverse)
        drawViewTree(*window, snapshot.painter());
    return snapshot;
}

Painter& Snapshot::painter()
{
    return canvas_->painter();
}

Color Snapshot::pixelAt(Point point) const
{
    const int x = static_cast<int>(std::floor(point.x * kPixelsPerPoint));
    const int y = static_cast<int>(std::floor(point.y * kPixelsPerPoint));
    // The coordinates are floored before the range check, so point -0.1 becomes pixel -1 and
    // counts as outside.
    if (x < 0 || y < 0 || x >= canvas_->width() || y >= canvas_->height()) return Color::clear();
    const unsigned char* row = canvas_->pixels() + y * canvas_->stride();
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel), 255};
}

bool Snapshot::writePng(const std::string& path) const
{
    // Pending drawing must reach the surface's memory before it is encoded.
    cairo_surface_flush(canvas_->surface());
    return cairo_surface_write_to_png(canvas_->surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool snapshotWindow(Window& window, const std::string& path)
{
    return Snapshot::ofWindow(window).writePng(path);
}

bool snapshotScreen(const std::string& path)
{
    return Snapshot::ofScreen().writePng(path);
}

}  // namespace platform
