#include "platform/render/ViewContent.h"

#include "platform/ui/Label.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextLayout.h"

namespace platform {

// The text wrapped at the label's width, as many lines as it allows and fit (the last cut short
// with "…" when more would follow), centred vertically. It is laid out once per change of the
// label, not on every frame.
bool drawLabelContent(View& view, Painter& painter)
{
    auto* label = dynamic_cast<Label*>(&view);
    if (!label)
        return false;
    const Size size = view.bounds().size();
    if (label->drawsOwnText() || label->text().empty() || size.width <= 0 || size.height <= 0)
        return true;
    const TextLayout& layout = label->textLayout();
    const double height = layout.metrics().size.height;
    const Color color = label->isHighlighted() ? label->highlightedTextColor() : label->textColor();
    painter.drawTextLayout(layout, label->text(), color, {0, (size.height - height) / 2, size.width, height});
    return true;
}

}  // namespace platform
