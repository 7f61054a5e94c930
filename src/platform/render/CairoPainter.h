#pragma once

#include "platform/gfx/Painter.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace platform {

// The painter over a cairo context that the caller owns and keeps alive. Text is laid out by the
// text measurer's own font engine, so it wraps and sizes exactly as it was measured. Bundle
// pictures are read from their PNG files once and kept; a picture that is missing draws a
// visible placeholder (a crossed box) and its name is logged once.
class CairoPainter : public Painter {
public:
    explicit CairoPainter(cairo_t* cairo);
    ~CairoPainter() override;

    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void scale(double sx, double sy) override;
    void rotate(double radians) override;
    void clipRect(const Rect& rect) override;
    void clipPath(const Path& path) override;
    void beginGroup() override;
    void endGroup(double alpha) override;
    void setBlendMode(BlendMode mode) override;
    void strokePath(const Path& path, const StrokeStyle& style) override;
    void fillPath(const Path& path, Color color) override;
    void drawText(const std::string& text, const Font& font, Color color, const Rect& rect,
                  TextAlignment alignment) override;
    void drawTruncatedText(const std::string& text, const Font& font, Color color, const Rect& rect,
                           TextAlignment alignment, int maxLines) override;
    void drawTextLayout(const TextLayout& layout, const std::string& text, Color color, const Rect& rect) override;
    void drawImage(const std::string& name, const Rect& rect) override;
    void drawStretchableImage(const std::string& name, const EdgeInsets& caps, const Rect& rect) override;
    void drawPixels(const PixelBuffer& pixels, const Rect& rect) override;
    // Converts the pixels to the rectangle's size in device pixels with libswscale, once
    // until they change, and draws that picture one pixel to a pixel.
    void drawCachedPixels(const PixelBuffer& pixels, const Rect& rect, std::unique_ptr<PixelCache>& cache) override;
    void drawPicture(const OffscreenPicture& picture, const Rect& rect) override;
    std::unique_ptr<Painter> painterInto(OffscreenPicture& picture, double scale) override;
    double pixelsPerPoint() const override;
    Rect clipBounds() const override;

private:
    cairo_t* cairo_;
    // Set on painters made by painterInto, which own their context.
    bool ownsContext_ = false;

    void setPath(const Path& path);
    void setColor(Color color);
    void drawPlaceholder(const Rect& rect);
    void showLayout(PangoLayout* layout, const Rect& rect, TextAlignment alignment, double top);
};

}  // namespace platform
