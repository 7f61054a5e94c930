#include "platform/render/CairoPainter.h"

#include "platform/render/BundlePictures.h"
#include "platform/render/PixelConversion.h"
#include "platform/render/ScaledPixels.h"
#include "platform/ui/FontEngine.h"
#include "platform/ui/OffscreenPicture.h"
#include "platform/ui/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

cairo_operator_t operatorFor(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    }
    return CAIRO_OPERATOR_OVER;
}

cairo_line_cap_t capFor(LineCap cap)
{
    switch (cap) {
    case LineCap::Butt: return CAIRO_LINE_CAP_BUTT;
    case LineCap::Round: return CAIRO_LINE_CAP_ROUND;
    case LineCap::Square: return CAIRO_LINE_CAP_SQUARE;
    }
    return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t joinFor(LineJoin join)
{
    switch (join) {
    case LineJoin::Miter: return CAIRO_LINE_JOIN_MITER;
    case LineJoin::Round: return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    }
    return CAIRO_LINE_JOIN_MITER;
}

// Draws the part `from` (in pixels) of the surface into `to` (in points). The part is cut out
// as a surface of its own and padded at its edges, so smoothing never pulls in the pixels
// around it: a one-pixel column stretched stays one colour.
void drawPart(cairo_t* cairo, cairo_surface_t* surface, const Rect& from, const Rect& to)
{
    if (from.isEmpty() || to.isEmpty())
        return;
    cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, from.x, from.y, from.width, from.height);
    cairo_save(cairo);
    cairo_rectangle(cairo, to.x, to.y, to.width, to.height);
    cairo_clip(cairo);
    cairo_translate(cairo, to.x, to.y);
    cairo_scale(cairo, to.width / from.width, to.height / from.height);
    cairo_set_source_surface(cairo, part, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_GOOD);
    cairo_paint(cairo);
    cairo_restore(cairo);
    cairo_surface_destroy(part);
}

// Where one axis is cut into cap, middle and cap: source offsets in pixels and target offsets
// in points. Caps wider together than the target shrink in proportion.
struct Cuts {
    double from[4];
    double to[4];
};

Cuts cutAxis(double pixels, double scale, double startCap, double endCap, double origin, double length)
{
    const double startPixels = std::clamp(startCap * scale, 0.0, pixels);
    const double endPixels = std::clamp(endCap * scale, 0.0, pixels - startPixels);
    double start = startPixels / scale, end = endPixels / scale;
    if (start + end > length && start + end > 0) {
        const double shrink = length / (start + end);
        start *= shrink;
        end *= shrink;
    }
    return {{0, startPixels, pixels - endPixels, pixels},
            {origin, origin + start, origin + length - end, origin + length}};
}

}  // namespace

CairoPainter::CairoPainter(cairo_t* cairo) : cairo_(cairo) {}

CairoPainter::~CairoPainter()
{
    if (ownsContext_) cairo_destroy(cairo_);
}

std::unique_ptr<Painter> CairoPainter::painterInto(OffscreenPicture& picture, double scale)
{
    if (picture.isEmpty()) return nullptr;
    // The picture's words are cairo's ARGB32, so the surface draws straight into them.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(picture.data(), CAIRO_FORMAT_ARGB32, picture.width(),
                                                                   picture.height(), picture.stride());
    cairo_t* cairo = cairo_create(surface);
    cairo_surface_destroy(surface);
    cairo_scale(cairo, scale, scale);
    auto painter = std::make_unique<CairoPainter>(cairo);
    painter->ownsContext_ = true;
    return painter;
}

double CairoPainter::pixelsPerPoint() const
{
    double dx = 1, dy = 0;
    cairo_user_to_device_distance(cairo_, &dx, &dy);
    return std::hypot(dx, dy);
}

void CairoPainter::drawPicture(const OffscreenPicture& picture, const Rect& rect)
{
    if (rect.isEmpty() || picture.isEmpty()) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<uint8_t*>(picture.data()),
                                                                   CAIRO_FORMAT_ARGB32, picture.width(),
                                                                   picture.height(), picture.stride());
    cairo_save(cairo_);
    cairo_rectangle(cairo_, rect.x, rect.y, rect.width, rect.height);
    cairo_clip(cairo_);
    cairo_translate(cairo_, rect.x, rect.y);
    cairo_scale(cairo_, rect.width / picture.width(), rect.height / picture.height());
    cairo_set_source_surface(cairo_, surface, 0, 0);
    // At one pixel for one pixel the nearest filter copies the words unchanged.
    double dx = 1, dy = 0;
    cairo_user_to_device_distance(cairo_, &dx, &dy);
    bool oneToOne = std::abs(std::hypot(dx, dy) - 1) < 1e-9;
    cairo_pattern_set_filter(cairo_get_source(cairo_), oneToOne ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cairo_);
    cairo_restore(cairo_);
    cairo_surface_destroy(surface);
}

void CairoPainter::save() { cairo_save(cairo_); }
void CairoPainter::restore() { cairo_restore(cairo_); }
void CairoPainter::translate(double dx, double dy) { cairo_translate(cairo_, dx, dy); }
void CairoPainter::scale(double sx, double sy)
{
    // A zero scale would make the matrix singular and stop the context for good.
    if (sx != 0 && sy != 0 && std::isfinite(sx) && std::isfinite(sy))
        cairo_scale(cairo_, sx, sy);
}
void CairoPainter::rotate(double radians) { cairo_rotate(cairo_, radians); }

void CairoPainter::clipRect(const Rect& rect)
{
    cairo_rectangle(cairo_, rect.x, rect.y, std::max(rect.width, 0.0), std::max(rect.height, 0.0));
    cairo_clip(cairo_);
}

void CairoPainter::clipPath(const Path& path)
{
    setPath(path);
    cairo_clip(cairo_);
}

void CairoPainter::beginGroup() { cairo_push_group(cairo_); }

void CairoPainter::endGroup(double alpha)
{
    cairo_pop_group_to_source(cairo_);
    cairo_paint_with_alpha(cairo_, std::clamp(alpha, 0.0, 1.0));
}

void CairoPainter::setBlendMode(BlendMode mode) { cairo_set_operator(cairo_, operatorFor(mode)); }

void CairoPainter::strokePath(const Path& path, const StrokeStyle& style)
{
    if (!(style.width > 0))
        return;
    setPath(path);
    setColor(style.color);
    cairo_set_line_width(cairo_, style.width);
    cairo_set_line_cap(cairo_, capFor(style.cap));
    cairo_set_line_join(cairo_, joinFor(style.join));
    cairo_stroke(cairo_);
}

void CairoPainter::fillPath(const Path& path, Color color)
{
    setPath(path);
    setColor(color);
    cairo_fill(cairo_);
}

void CairoPainter::drawText(const std::string& text, const Font& font, Color color, const Rect& rect,
                            TextAlignment alignment)
{
    drawTruncatedText(text, font, color, rect, alignment, 0);
}

void CairoPainter::drawTruncatedText(const std::string& text, const Font& font, Color color, const Rect& rect,
                                     TextAlignment alignment, int maxLines)
{
    if (rect.isEmpty())
        return;
    cairo_save(cairo_);
    clipRect(rect);
    setColor(color);
    fontengine::withLayout(text, font, rect.width, alignment, maxLines,
                           [&](PangoLayout* layout) { showLayout(layout, rect, alignment, 0); });
    cairo_restore(cairo_);
}

void CairoPainter::drawTextLayout(const TextLayout& layout, const std::string& text, Color color, const Rect& rect)
{
    if (rect.isEmpty())
        return;
    cairo_save(cairo_);
    clipRect(rect);
    setColor(color);
    double left, top, right, bottom;
    cairo_clip_extents(cairo_, &left, &top, &right, &bottom);
    layout.withLinesShown(text, top - rect.y, bottom - rect.y, [&](PangoLayout* shown, double lineTop) {
        showLayout(shown, rect, layout.alignment(), lineTop);
    });
    cairo_restore(cairo_);
}

// Draws the layout with its top lineTop below the rectangle's.
void CairoPainter::showLayout(PangoLayout* layout, const Rect& rect, TextAlignment alignment, double lineTop)
{
    // An unwrapped layout aligns within its own width, so the rectangle places it.
    double x = rect.x;
    if (pango_layout_get_width(layout) < 0 && alignment != TextAlignment::Left) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double spare = rect.width - static_cast<double>(logical.width) / PANGO_SCALE;
        x += alignment == TextAlignment::Center ? spare / 2 : spare;
    }
    cairo_move_to(cairo_, x, rect.y + lineTop);
    pango_cairo_show_layout(cairo_, layout);
}

void CairoPainter::drawImage(const std::string& name, const Rect& rect)
{
    drawStretchableImage(name, EdgeInsets{}, rect);
}

void CairoPainter::drawStretchableImage(const std::string& name, const EdgeInsets& caps, const Rect& rect)
{
    if (rect.isEmpty())
        return;
    const BundlePictures::Picture picture = BundlePictures::named(name);
    if (!picture.surface) {
        drawPlaceholder(rect);
        return;
    }
    const double width = cairo_image_surface_get_width(picture.surface);
    const double height = cairo_image_surface_get_height(picture.surface);
    const Cuts columns = cutAxis(width, picture.scale, caps.left, caps.right, rect.x, rect.width);
    const Cuts rows = cutAxis(height, picture.scale, caps.top, caps.bottom, rect.y, rect.height);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect from{columns.from[column], rows.from[row], columns.from[column + 1] - columns.from[column],
                            rows.from[row + 1] - rows.from[row]};
            const Rect to{columns.to[column], rows.to[row], columns.to[column + 1] - columns.to[column],
                          rows.to[row + 1] - rows.to[row]};
            drawPart(cairo_, picture.surface, from, to);
        }
    }
}

void CairoPainter::drawPixels(const PixelBuffer& pixels, const Rect& rect)
{
    if (rect.isEmpty())
        return;
    cairo_surface_t* surface = surfaceFromPixels(pixels);
    if (!surface)
        return;
    drawPart(cairo_, surface, {0, 0, double(pixels.width), double(pixels.height)}, rect);
    cairo_surface_destroy(surface);
}

void CairoPainter::drawCachedPixels(const PixelBuffer& pixels, const Rect& rect, std::unique_ptr<PixelCache>& cache)
{
    if (rect.isEmpty())
        return;
    double width = rect.width, height = rect.height;
    cairo_user_to_device_distance(cairo_, &width, &height);
    const int pixelWidth = static_cast<int>(std::lround(std::fabs(width)));
    const int pixelHeight = static_cast<int>(std::lround(std::fabs(height)));
    auto* scaled = dynamic_cast<ScaledPixels*>(cache.get());
    if (!scaled) {
        cache = std::make_unique<ScaledPixels>();
        scaled = static_cast<ScaledPixels*>(cache.get());
    }
    if (cairo_surface_t* surface = scaled->update(pixels, pixelWidth, pixelHeight))
        drawPart(cairo_, surface, {0, 0, double(pixelWidth), double(pixelHeight)}, rect);
}

void CairoPainter::setPath(const Path& path)
{
    cairo_new_path(cairo_);
    for (const Path::Element& element : path.elements()) {
        switch (element.verb) {
        case Path::Verb::Move: cairo_move_to(cairo_, element.point.x, element.point.y); break;
        case Path::Verb::Line: cairo_line_to(cairo_, element.point.x, element.point.y); break;
        case Path::Verb::Curve:
            cairo_curve_to(cairo_, element.control1.x, element.control1.y, element.control2.x, element.control2.y,
                           element.point.x, element.point.y);
            break;
        case Path::Verb::Arc:
            (element.clockwise ? cairo_arc : cairo_arc_negative)(cairo_, element.point.x, element.point.y,
                                                                 element.radius, element.startAngle, element.endAngle);
            break;
        case Path::Verb::Close: cairo_close_path(cairo_); break;
        }
    }
}

void CairoPainter::setColor(Color color)
{
    cairo_set_source_rgba(cairo_, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
}

void CairoPainter::drawPlaceholder(const Rect& rect)
{
    Path box;
    box.addRect(rect);
    fillPath(box, Color::rgb(255, 0, 255, 0.35));
    Path cross;
    cross.moveTo(rect.x, rect.y);
    cross.lineTo(rect.maxX(), rect.maxY());
    cross.moveTo(rect.maxX(), rect.y);
    cross.lineTo(rect.x, rect.maxY());
    StrokeStyle line{Color::rgb(255, 0, 255), 1};
    strokePath(cross, line);
    Path edge;
    edge.addRect({rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1});
    strokePath(edge, line);
}

}  // namespace platform
