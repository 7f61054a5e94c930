/*
 * Gives Painter a rectangle fill built on fillPath and a truncated-text call that draws through
 * drawText.
 */
#include "platform/ui/Painter.h"

namespace platform {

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

}  // namespace platform
