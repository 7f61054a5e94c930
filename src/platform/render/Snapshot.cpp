#include "platform/render/Snapshot.h"

#include "platform/render/CairoPainter.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <cmath>
#include <ranges>

namespace platform {

struct Snapshot::Canvas {
    cairo_surface_t* surface = nullptr;
    cairo_t* cairo = nullptr;
    std::unique_ptr<CairoPainter> painter;

    explicit Canvas(Size points)
    {
        const int width = std::max(1, static_cast<int>(std::ceil(points.width * kPixelsPerPoint)));
        const int height = std::max(1, static_cast<int>(std::ceil(points.height * kPixelsPerPoint)));
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo = cairo_create(surface);
        cairo_set_source_rgb(cairo, 1, 1, 1);
        cairo_paint(cairo);
        cairo_scale(cairo, kPixelsPerPoint, kPixelsPerPoint);
        painter = std::make_unique<CairoPainter>(cairo);
    }

    ~Canvas()
    {
        cairo_destroy(cairo);
        cairo_surface_destroy(surface);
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
    snapshot.painter().translate(-frame.x, -frame.y);
    drawViewTree(window, snapshot.painter());
    return snapshot;
}

Snapshot Snapshot::ofScreen()
{
    Window::layoutAll();
    Snapshot snapshot(MainScreen::bounds().size());
    for (Window* window : Window::windows() | std::views::reverse)
        drawViewTree(*window, snapshot.painter());
    return snapshot;
}

Painter& Snapshot::painter()
{
    return *canvas_->painter;
}

Color Snapshot::pixelAt(Point point) const
{
    cairo_surface_t* surface = canvas_->surface;
    cairo_surface_flush(surface);
    const int x = static_cast<int>(std::floor(point.x * kPixelsPerPoint));
    const int y = static_cast<int>(std::floor(point.y * kPixelsPerPoint));
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface))
        return Color::clear();
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    const uint8_t alpha = pixel >> 24;
    if (alpha == 0)
        return Color::clear();
    auto straight = [alpha](uint32_t channel) { return static_cast<uint8_t>((channel & 0xFF) * 255 / alpha); };
    return {straight(pixel >> 16), straight(pixel >> 8), straight(pixel), alpha};
}

bool Snapshot::writePng(const std::string& path) const
{
    cairo_surface_flush(canvas_->surface);
    return cairo_surface_write_to_png(canvas_->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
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
