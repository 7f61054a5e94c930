#include "platform/ui/Label.h"

#include "platform/ui/TextMeasurer.h"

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
    // One line never wraps; more wrap at the width offered and keep the lines the label shows.
    double width = lines_ == 1 || size.width <= 0 ? TextMeasurer::kNoLimit : size.width;
    return TextMeasurer::textSize(text_, font_, {width, TextMeasurer::kNoLimit}, lines_);
}

}  // namespace platform
