/*
 * Defaults for painters that lack a feature: each falls back to a simpler call, drops what it
 * cannot honour, or answers as a painter with no pixels.
 */
#include "platform/gfx/Painter.h"

#include "platform/gfx/TextLayout.h"

namespace platform {

std::unique_ptr<Painter> Painter::painterInto(OffscreenPicture&, double) { return nullptr; }

Rect Painter::clipBounds() const
{
    // Far beyond any coordinate drawn, so callers culling against it skip nothing.
    constexpr double kFar = 1e15;
    return {-kFar, -kFar, 2 * kFar, 2 * kFar};
}

void Painter::fillRect(const Rect& rect, Color color)
{
    Path path;
    path.addRect(rect);
    fillPath(path, color);
}

void Painter::drawTruncatedText(const std::string& text, const Font& font, Color color, const Rect& rect,
                                TextAlignment alignment, int)
{
    drawText(text, font, color, rect, alignment);
}

void Painter::drawTextLayout(const TextLayout& layout, const std::string& text, Color color, const Rect& rect)
{
    // The layout's line count becomes the line limit, so the default keeps as many lines as were
    // laid out.
    drawTruncatedText(text, layout.font(), color, rect, layout.alignment(), layout.metrics().lineCount);
}

void Painter::drawCachedPixels(const PixelBuffer& pixels, const Rect& rect, std::unique_ptr<PixelCache>&)
{
    drawPixels(pixels, rect);
}

}  // namespace platform
