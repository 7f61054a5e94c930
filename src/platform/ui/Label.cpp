#include "platform/ui/Label.h"

#include "platform/ui/TextSizeFallback.h"

#include <algorithm>

namespace platform {

const ClassInfo& Label::classInfo()
{
    static const ClassInfo info("Label", &View::classInfo());
    return info;
}

Label::Label() { setUserInteractionEnabled(false); setOpaque(false); }

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); setOpaque(false); }

void Label::setText(std::string text)
{
    text_ = std::move(text);
    runs_.clear();
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    font_ = std::move(font);
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) { lines_ = std::max(lines, 0); }

void Label::addRun(TextRun run)
{
    runs_.push_back(std::move(run));
    setNeedsDisplay();
}

TextRun Label::styleAt(size_t position) const
{
    TextRun style;
    style.location = position;
    style.length = 1;
    style.color = textColor_;
    style.font = font_;
    for (const auto& run : runs_) {
        if (position < run.location || position >= run.location + run.length) continue;
        if (run.color) style.color = run.color;
        if (run.font) style.font = run.font;
        if (run.underline) style.underline = true;
    }
    return style;
}

Size Label::sizeThatFits(Size size) const
{
    double width = lines_ == 1 ? 0 : size.width;
    Size fit = fallbackTextSize(text_, font_, width);
    if (lines_ > 1) fit.height = std::min(fit.height, lines_ * fallbackLineHeight(font_));
    return fit;
}

}  // namespace platform
