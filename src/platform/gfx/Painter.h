#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/TextAlignment.h"

namespace platform {

class OffscreenPicture;
class TextLayout;

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// How what is drawn combines with what is already there.
enum class BlendMode {
    Normal,    // drawn over
    Clear,     // the covered pixels become fully transparent, whatever the colour
    Copy,      // the covered pixels are replaced, alpha included
    Multiply,
    Screen,
};

struct StrokeStyle {
    Color color = Color::black();
    double width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    bool operator==(const StrokeStyle&) const = default;
};

enum class PixelFormat {
    RGB24,     // one plane, 3 bytes a pixel: red, green, blue
    YUV420P,   // planes Y, U, V; U and V at half the width and height, rounded up
};

// How YUV values map to colours: the range (limited: luma 16-235; full: 0-255) and the matrix.
enum class YuvMatrix { BT601, BT709 };

// Pixels that the caller owns and keeps alive during the draw call, such as a decoded video
// frame. A stride is the byte distance between the starts of two rows of a plane.
struct PixelBuffer {
    PixelFormat format = PixelFormat::RGB24;
    int width = 0, height = 0;
    const uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int strides[3] = {0, 0, 0};
    // YUV only.
    bool fullRange = false;
    YuvMatrix matrix = YuvMatrix::BT601;
};

// What a painter made of pixels that stay the same until their owner marks them changed (a
// video frame converted to the device's pixels), kept by the owner between draws.
class PixelCache {
public:
    virtual ~PixelCache() = default;
    void markChanged() { changed_ = true; }

protected:
    bool changed_ = true;
};

// What views that draw themselves draw on. Coordinates are in points of the view being drawn,
// with the origin at its top left and y growing downwards. save() and restore() keep and bring
// back the transform, the clip and the blend mode.
class Painter {
public:
    virtual ~Painter() = default;

    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void translate(double dx, double dy) = 0;
    virtual void scale(double sx, double sy) = 0;
    virtual void rotate(double radians) = 0;
    // Narrows the clip to its intersection with the rectangle.
    virtual void clipRect(const Rect& rect) = 0;
    // Narrows the clip to the inside of the path (rounded corners).
    virtual void clipPath(const Path& path) = 0;
    // What is drawn between these two is composited as one picture at the alpha, so a
    // half-transparent view does not show its own overlapping parts through each other.
    virtual void beginGroup() = 0;
    virtual void endGroup(double alpha) = 0;
    virtual void setBlendMode(BlendMode mode) = 0;

    virtual void strokePath(const Path& path, const StrokeStyle& style) = 0;
    virtual void fillPath(const Path& path, Color color) = 0;
    // The text wrapped at the rectangle's width as the text measurer wraps it, from the
    // rectangle's top, clipped to it.
    virtual void drawText(const std::string& text, const Font& font, Color color, const Rect& rect,
                          TextAlignment alignment) = 0;
    // As drawText, keeping the first maxLines lines; when the text needs more, the last one kept
    // ends in "…". Painters that cannot cut a line short draw the text as drawText does.
    virtual void drawTruncatedText(const std::string& text, const Font& font, Color color, const Rect& rect,
                                   TextAlignment alignment, int maxLines);
    // A text laid out once (a label's), its first line's top at the rectangle's, clipped to it.
    // Only the lines within the clip need be drawn. text is the text it was laid out from.
    // Painters without a layout engine of their own draw it as drawTruncatedText does.
    virtual void drawTextLayout(const TextLayout& layout, const std::string& text, Color color, const Rect& rect);
    // A picture of the application bundle by its name, scaled to fill the rectangle.
    virtual void drawImage(const std::string& name, const Rect& rect) = 0;
    // A bundle picture stretched to the rectangle: the caps keep their size (corners unscaled,
    // edges stretched along their length) and the middle stretches both ways.
    virtual void drawStretchableImage(const std::string& name, const EdgeInsets& caps, const Rect& rect) = 0;
    // Pixels scaled to fill the rectangle.
    virtual void drawPixels(const PixelBuffer& pixels, const Rect& rect) = 0;
    // As drawPixels, for pixels drawn again and again until they change: a painter may keep
    // what it made of them in the cache (made when empty) and draw that while it is unchanged.
    // Painters that convert nothing draw the pixels each time.
    virtual void drawCachedPixels(const PixelBuffer& pixels, const Rect& rect, std::unique_ptr<PixelCache>& cache);
    // An offscreen picture, with its own alpha, scaled to fill the rectangle.
    virtual void drawPicture(const OffscreenPicture& picture, const Rect& rect) = 0;
    // A painter drawing into the picture at `scale` pixels a point while it lives (the picture
    // outlives it); nullptr from painters that draw on no pixels.
    virtual std::unique_ptr<Painter> painterInto(OffscreenPicture& picture, double scale);
    // Pixels a point of what is drawn on, along x, at the current transform (1 without pixels).
    virtual double pixelsPerPoint() const { return 1; }
    // The box around what can still show, in the current coordinates, so a view of much content
    // draws only the part that lies in it; painters that keep no clip answer an unbounded box.
    virtual Rect clipBounds() const;

    void fillRect(const Rect& rect, Color color);
};

}  // namespace platform
