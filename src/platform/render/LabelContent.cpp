#include "platform/render/ViewContent.h"

#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"
#include "platform/ui/TextMeasurer.h"

#include <algorithm>

namespace platform {

namespace {

// Smallest share of its size a label shrinks its font to when it adjusts it to fit.
constexpr double kSmallestFontShare = 0.5;

Font fittedFont(const Label& label)
{
    Font font = label.font();
    if (!label.adjustsFontSizeToFitWidth() || label.numberOfLines() != 1)
        return font;
    const double width = TextMeasurer::lineWidth(label.text(), font);
    if (width > label.width() && width > 0)
        font.size *= std::max(kSmallestFontShare, label.width() / width);
    return font;
}

}  // namespace

// The text wrapped at the label's width, as many lines as it allows and fit (the last cut short
// with "…" when more would follow), centred vertically.
bool drawLabelContent(View& view, Painter& painter)
{
    auto* label = dynamic_cast<Label*>(&view);
    if (!label)
        return false;
    if (label->text().empty())
        return true;
    const Font font = fittedFont(*label);
    const Size size = view.bounds().size();
    const TextMetrics text = TextMeasurer::measure(label->text(), font, size, label->numberOfLines());
    const Color color = label->isHighlighted() ? label->highlightedTextColor() : label->textColor();
    painter.drawTruncatedText(label->text(), font, color,
                              {0, (size.height - text.size.height) / 2, size.width, text.size.height},
                              label->textAlignment(), text.lineCount);
    return true;
}

}  // namespace platform
