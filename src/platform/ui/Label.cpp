#include "platform/ui/Label.h"

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/AttributedTextLayout.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextLayout.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/MainScreen.h"

#include <algorithm>

namespace platform {

namespace {

// Smallest share of its size a label shrinks its font to when it adjusts it to fit.
constexpr double kSmallestFontShare = 0.5;

}  // namespace

const ClassInfo& Label::classInfo()
{
    static const ClassInfo info("Label", &View::classInfo());
    return info;
}

Label::Label() { setUserInteractionEnabled(false); setOpaque(false); }

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); setOpaque(false); }

void Label::setText(std::string text)
{
    // Screens set the same text on every layout pass; a long one is not laid out again for it.
    if (text == text_ && runs_.empty())
        return;
    text_ = std::move(text);
    runs_.clear();
    layout_.reset();
    setNeedsDisplay();
}

void Label::setFont(Font font)
{
    if (font == font_)
        return;
    font_ = std::move(font);
    layout_.reset();
    setNeedsDisplay();
}

// Views set these again on every layout pass: the layout is made again only when one changes.
void Label::setNumberOfLines(int lines)
{
    if (std::max(lines, 0) == lines_)
        return;
    lines_ = std::max(lines, 0);
    layout_.reset();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    layout_.reset();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    if (adjusts == adjustsFontSize_)
        return;
    adjustsFontSize_ = adjusts;
    layout_.reset();
}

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
    return shownSize(text_, font_, lines_, lines_ == 1 ? 0 : size.width);
}

Size Label::shownSize(const std::string& text, const Font& font, int lines, double width)
{
    const Size screen = MainScreen::bounds().size();
    if (lines == 1)
        return {TextMeasurer::lineWidth(text, font, screen.width),
                TextMeasurer::textSize(text, font, {screen.width, TextMeasurer::kNoLimit}, 1).height};
    return TextMeasurer::textSize(text, font, {width > 0 ? width : screen.width, screen.height}, lines);
}

const TextLayout& Label::textLayout() const
{
    const Size size = bounds().size();
    if (!layout_ || layout_->size() != size)
        layout_ = std::make_shared<TextLayout>(text_, fittedFont(size.width), size, lines_, alignment_);
    return *layout_;
}

Font Label::fittedFont(double width) const
{
    Font font = font_;
    if (!adjustsFontSize_ || lines_ != 1)
        return font;
    // A text that far past the width shrinks the font to the smallest share whatever follows
    // it: no more of it is measured.
    const double textWidth = TextMeasurer::lineWidth(text_, font, std::max(width / kSmallestFontShare, 1.0));
    if (textWidth > width && textWidth > 0)
        font.size *= std::max(kSmallestFontShare, width / textWidth);
    return font;
}

// The text wrapped at the label's width, as many lines as it allows and fit (the last cut short
// with "…" when more would follow), centred vertically. It is laid out once per change of the
// label, not on every frame.
void Label::draw(Painter& painter, Rect)
{
    const Size size = bounds().size();
    if (drawsOwnText() || text().empty() || size.width <= 0 || size.height <= 0)
        return;
    const Color color = isHighlighted() ? highlightedTextColor() : textColor();
    if (!runs_.empty()) {
        drawRuns(painter, color);
        return;
    }
    const TextLayout& layout = textLayout();
    const double height = layout.metrics().size.height;
    painter.drawTextLayout(layout, text(), color, {0, (size.height - height) / 2, size.width, height});
}

// A text with runs is drawn as attributed text: the label's look where no run says otherwise,
// each run's colour, font and underline over it, centred vertically as plain text is.
void Label::drawRuns(Painter& painter, Color color) const
{
    const Size size = bounds().size();
    AttributedString attributed(text_);
    const size_t length = attributed.length();
    attributed.setFont(0, length, fittedFont(size.width));
    attributed.setColor(0, length, color);
    for (const TextRun& run : runs_) {
        if (run.color) attributed.setColor(run.location, run.length, *run.color);
        if (run.font) attributed.setFont(run.location, run.length, *run.font);
        if (run.underline) attributed.setUnderlineStyle(run.location, run.length, 1);
    }
    // Cut as plain text is: within the lines allowed, the last ending in "…" when more follows.
    AttributedTextLayout layout(attributed, size, alignment_, lines_, true);
    layout.draw(painter, {0, (size.height - layout.height()) / 2});
}

}  // namespace platform
