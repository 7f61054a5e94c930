#include "platform/render/ViewContent.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace platform {

namespace {

const Color kBorderColor = Color::rgb(204, 204, 204);

void drawFrame(const TextField& field, Painter& painter)
{
    const Rect box{0, 0, field.width(), field.height()};
    StrokeStyle line{kBorderColor, 1};
    Path edge;
    switch (field.borderStyle()) {
    case BorderStyle::None: return;
    case BorderStyle::Line: line.color = Color::black(); [[fallthrough]];
    case BorderStyle::Bezel:
        edge.addRect({0.5, 0.5, box.width - 1, box.height - 1});
        painter.strokePath(edge, line);
        return;
    case BorderStyle::RoundedRect: {
        painter.fillRect(box, Color::white());
        edge.addRect({0.5, 0.5, box.width - 1, box.height - 1});
        painter.strokePath(edge, line);
        return;
    }
    }
}

}  // namespace

// The border of its style; the text, the placeholder or the dots of a secret text are its own
// label's, and its left and right views are subviews.
bool drawTextFieldContent(View& view, Painter& painter)
{
    auto* field = dynamic_cast<TextField*>(&view);
    if (!field)
        return false;
    drawFrame(*field, painter);
    return true;
}

}  // namespace platform
