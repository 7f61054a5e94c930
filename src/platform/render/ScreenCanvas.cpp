/*
 * Backs the screen with an opaque cairo image surface, painted white once and scaled from points
 * to pixels, plus a Context that owns the cairo context and the painter drawing through it. The
 * canvas destroys that Context before the surface it draws on.
 */
#include "platform/render/ScreenCanvas.h"

#include "platform/render/CairoPainter.h"

#include <cairo.h>

#include <algorithm>

namespace platform {

// The painter goes before the context it draws on.
struct ScreenCanvas::Context {
    struct OwnedCairo {
        cairo_t* cairo;
        ~OwnedCairo() { cairo_destroy(cairo); }
    };
    // Declared ahead of painter, so its cairo_destroy runs only after the painter's destructor:
    // members are destroyed in reverse order.
    OwnedCairo owned;
    CairoPainter painter;

    explicit Context(cairo_t* cairo) : owned{cairo}, painter(cairo) {}
};

// A zero or negative size becomes one pixel.
ScreenCanvas::ScreenCanvas(int pixelWidth, int pixelHeight, double pixelsPerPoint)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, pixelWidth), std::max(1, pixelHeight)))
{
    cairo_t* cairo = cairo_create(surface_);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    cairo_scale(cairo, pixelsPerPoint, pixelsPerPoint);
    context_ = std::make_unique<Context>(cairo);
}

ScreenCanvas::~ScreenCanvas()
{
    // Reset first: the painter and its cairo context still refer to surface_.
    context_.reset();
    cairo_surface_destroy(surface_);
}

Painter& ScreenCanvas::painter()
{
    return context_->painter;
}

const unsigned char* ScreenCanvas::pixels() const
{
    // Flushed so drawing cairo still holds back reaches the bytes returned.
    cairo_surface_flush(surface_);
    return cairo_image_surface_get_data(surface_);
}

int ScreenCanvas::width() const
{
    return cairo_image_surface_get_width(surface_);
}

int ScreenCanvas::height() const
{
    return cairo_image_surface_get_height(surface_);
}

int ScreenCanvas::stride() const
{
    return cairo_image_surface_get_stride(surface_);
}

}  // namespace platform
