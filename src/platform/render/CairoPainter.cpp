#include "platform/render/CairoPainter.h"

#include "platform/ui/BundlePictures.h"
#include "platform/gfx/PixelConversion.h"
#include "platform/gfx/ScaledPixels.h"
#include "platform/gfx/FontEngine.h"
#include "platform/gfx/OffscreenPicture.h"
#include "platform/gfx/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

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

// Sizes kept for one picture (a picture shows at a size or two); the oldest goes first.
constexpr size_t kScaledPartsKept = 4;
// A part larger than this either way is scaled each time it is drawn: cairo makes no picture
// over 32,767 pixels (and one that fails leaves the drawing context failing everything after
// it), and a kept copy of a long message's bubble would take hundreds of megabytes.
constexpr int kKeptPartMostPixels = 4096;
// How far from a whole pixel a device coordinate may be and still count as on it.
constexpr double kOnPixel = 1e-6;

struct ScaledPart {
    Rect from;
    int width = 0, height = 0;
    cairo_surface_t* scaled = nullptr;
};

struct ScaledParts {
    std::vector<ScaledPart> parts;
    ~ScaledParts()
    {
        for (const ScaledPart& part : parts) cairo_surface_destroy(part.scaled);
    }
};

const cairo_user_data_key_t kPartsKey{};

void releaseParts(void* parts) { delete static_cast<ScaledParts*>(parts); }

bool onPixel(double value) { return std::abs(value - std::round(value)) < kOnPixel; }

// The parts kept with the surface; null when it takes no data (it is then drawn as it is).
ScaledParts* partsOf(cairo_surface_t* surface)
{
    if (auto* parts = static_cast<ScaledParts*>(cairo_surface_get_user_data(surface, &kPartsKey))) return parts;
    auto* parts = new ScaledParts;
    if (cairo_surface_set_user_data(surface, &kPartsKey, parts, releaseParts) != CAIRO_STATUS_SUCCESS) {
        delete parts;
        return nullptr;
    }
    return parts;
}

// The part at width x height, scaled once and kept; null when cairo cannot make it.
cairo_surface_t* scaledPart(ScaledParts& kept, cairo_surface_t* surface, const Rect& from, int width, int height)
{
    for (const ScaledPart& part : kept.parts)
        if (part.from == from && part.width == width && part.height == height) return part.scaled;
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(scaled);
        return nullptr;
    }
    cairo_t* cairo = cairo_create(scaled);
    drawPart(cairo, surface, from, Rect(0, 0, width, height));
    cairo_destroy(cairo);
    if (kept.parts.size() >= kScaledPartsKept) {
        cairo_surface_destroy(kept.parts.front().scaled);
        kept.parts.erase(kept.parts.begin());
    }
    kept.parts.push_back({from, width, height, scaled});
    return scaled;
}

// Draws the part `from` of a kept picture into `to` from its copy scaled to the device pixels it
// covers, kept with the picture's surface (and freed with it): a list drawn again on every frame
// scales each of its pictures once, not on every frame. Only a part that lies on whole device
// pixels without turning is kept, where copying it gives the pixels scaling it there gives;
// false (nothing drawn) elsewhere.
bool drawKeptPart(cairo_t* cairo, cairo_surface_t* surface, const Rect& from, const Rect& to)
{
    // Where the part lands on the target's pixels: straight, on whole pixels, at another size.
    cairo_surface_t* target = cairo_get_group_target(cairo);
    double scaleX = 0, scaleY = 0, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    if (scaleX != 1 || scaleY != 1 || !onPixel(offsetX) || !onPixel(offsetY) || matrix.xy != 0 || matrix.yx != 0)
        return false;
    double left = to.x, top = to.y, right = to.maxX(), bottom = to.maxY();
    cairo_matrix_transform_point(&matrix, &left, &top);
    cairo_matrix_transform_point(&matrix, &right, &bottom);
    if (!onPixel(left) || !onPixel(top) || !onPixel(right) || !onPixel(bottom)) return false;
    const int x = static_cast<int>(std::lround(left)), y = static_cast<int>(std::lround(top));
    const int width = static_cast<int>(std::lround(right)) - x, height = static_cast<int>(std::lround(bottom)) - y;
    // Mirrored, empty, or at its own size (a copy would cost what drawing it costs).
    if (width <= 0 || height <= 0 || (width == from.width && height == from.height)) return false;
    if (width > kKeptPartMostPixels || height > kKeptPartMostPixels) return false;
    ScaledParts* kept = partsOf(surface);
    if (!kept) return false;
    cairo_surface_t* scaled = scaledPart(*kept, surface, from, width, height);
    if (!scaled) return false;
    cairo_save(cairo);
    cairo_identity_matrix(cairo);
    cairo_set_source_surface(cairo, scaled, x, y);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cairo, x, y, width, height);
    cairo_fill(cairo);
    cairo_restore(cairo);
    return true;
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

// The cuts between the parts moved onto whole device pixels, where the drawing is not turned:
// two parts meeting on a fraction of a pixel each cover it in part, and the background shows
// through their shared pixel as a line across the picture.
void snapInnerCuts(cairo_t* cairo, Cuts& columns, Cuts& rows)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    if (matrix.xy != 0 || matrix.yx != 0) return;
    cairo_surface_t* target = cairo_get_group_target(cairo);
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if (scaleX == 0 || scaleY == 0) return;
    for (int i = 1; i <= 2; ++i) {
        double x = columns.to[i], y = rows.to[i];
        cairo_user_to_device(cairo, &x, &y);
        x = (std::round(x * scaleX + offsetX) - offsetX) / scaleX;
        y = (std::round(y * scaleY + offsetY) - offsetY) / scaleY;
        cairo_device_to_user(cairo, &x, &y);
        columns.to[i] = std::clamp(x, columns.to[i - 1], columns.to[3]);
        rows.to[i] = std::clamp(y, rows.to[i - 1], rows.to[3]);
    }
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

Rect CairoPainter::clipBounds() const
{
    double left, top, right, bottom;
    cairo_clip_extents(cairo_, &left, &top, &right, &bottom);
    return {left, top, right - left, bottom - top};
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
    fontengine::withLayout(text, font, rect.size(), alignment, maxLines,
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
    // A picture out of sight is neither decoded nor kept: a long page draws only what shows.
    double left, top, right, bottom;
    cairo_clip_extents(cairo_, &left, &top, &right, &bottom);
    if (rect.maxX() <= left || rect.x >= right || rect.maxY() <= top || rect.y >= bottom)
        return;
    double shownWidth = rect.width, shownHeight = rect.height;
    cairo_user_to_device_distance(cairo_, &shownWidth, &shownHeight);
    const BundlePictures::Picture picture =
        BundlePictures::named(name, static_cast<int>(std::ceil(std::fabs(shownWidth))),
                              static_cast<int>(std::ceil(std::fabs(shownHeight))));
    if (!picture.surface) {
        // One still being decoded shows once it is ready.
        if (!picture.pending) drawPlaceholder(rect);
        return;
    }
    const double width = cairo_image_surface_get_width(picture.surface);
    const double height = cairo_image_surface_get_height(picture.surface);
    Cuts columns = cutAxis(width, picture.scale, caps.left, caps.right, rect.x, rect.width);
    Cuts rows = cutAxis(height, picture.scale, caps.top, caps.bottom, rect.y, rect.height);
    snapInnerCuts(cairo_, columns, rows);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect from{columns.from[column], rows.from[row], columns.from[column + 1] - columns.from[column],
                            rows.from[row + 1] - rows.from[row]};
            const Rect to{columns.to[column], rows.to[row], columns.to[column + 1] - columns.to[column],
                          rows.to[row + 1] - rows.to[row]};
            if (!drawKeptPart(cairo_, picture.surface, from, to))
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
    // Each side's own length on the device: under a quarter turn the rectangle's width runs
    // down the device, and the picture is still made at its own width and height.
    double widthX = rect.width, widthY = 0, heightX = 0, heightY = rect.height;
    cairo_user_to_device_distance(cairo_, &widthX, &widthY);
    cairo_user_to_device_distance(cairo_, &heightX, &heightY);
    const int pixelWidth = static_cast<int>(std::lround(std::hypot(widthX, widthY)));
    const int pixelHeight = static_cast<int>(std::lround(std::hypot(heightX, heightY)));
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
