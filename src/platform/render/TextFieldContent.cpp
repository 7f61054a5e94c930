#include "platform/render/ViewContent.h"

#include "platform/ui/Painter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasurer.h"

#include <algorithm>

namespace platform {

namespace {

// Space between a bordered field's edge and its text.
constexpr double kBorderedInset = 7;
const Color kPlaceholderColor = Color::rgb(199, 199, 205);
const Color kBorderColor = Color::rgb(204, 204, 204);

// One dot for each character typed.
std::string dots(const std::string& text)
{
    std::string shown;
    for (unsigned char byte : text)
        if ((byte & 0xC0) != 0x80)
            shown += "\u25CF";
    return shown;
}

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

// The strip between the left and right views (or the insets of a border).
Rect textBox(const TextField& field)
{
    const double inset = field.borderStyle() == BorderStyle::None ? 0 : kBorderedInset;
    double left = inset, right = field.width() - inset;
    if (const View* view = field.leftView(); view && !view->isHidden())
        left = std::max(left, view->frame().maxX());
    if (const View* view = field.rightView(); view && !view->isHidden())
        right = std::min(right, view->frame().x);
    return {left, 0, std::max(0.0, right - left), field.height()};
}

}  // namespace

// The text (dots when it is secret) or else the placeholder, on one line centred vertically.
bool drawTextFieldContent(View& view, Painter& painter)
{
    auto* field = dynamic_cast<TextField*>(&view);
    if (!field)
        return false;
    drawFrame(*field, painter);
    const bool empty = field->text().empty();
    const std::string shown = empty ? field->placeholder() : field->isSecureTextEntry() ? dots(field->text())
                                                                                       : field->text();
    if (shown.empty())
        return true;
    const Rect box = textBox(*field);
    const double lineHeight = TextMeasurer::lineHeight(field->font());
    // One line high: of a text longer than the box, the first line shows.
    painter.drawText(shown, field->font(), empty ? kPlaceholderColor : field->textColor(),
                     {box.x, (box.height - lineHeight) / 2, box.width, lineHeight}, field->textAlignment());
    return true;
}

}  // namespace platform
