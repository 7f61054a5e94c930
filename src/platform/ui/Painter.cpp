#include "platform/ui/Painter.h"

namespace platform {

void Painter::fillRect(const Rect& rect, Color color)
{
    Path path;
    path.addRect(rect);
    fillPath(path, color);
}

}  // namespace platform
