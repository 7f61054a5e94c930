#include "core/MojiFaceView.h"

#include "core/EmojiTable.h"
#include "platform/base/Utf16.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextMeasurer.h"

using namespace platform;

namespace {

const Color kFaceNameColor = Color::rgb(69, 108, 151);
const Color kTextColor = Color::rgb(137, 137, 137);

bool isBracketed(const std::string& s) { return s.size() >= 2 && s.front() == '[' && s.back() == ']'; }

}  // namespace

struct MojiFaceView::Pen {
    double x = 0, y = 0;
    double wrapAt;

    void wrapIfPast()
    {
        if (x <= wrapAt) return;
        x = 0;
        y += kLineStep;
    }
};

MojiFaceView::MojiFaceView() : View(Rect{}) { setBackgroundColor(Color::clear()); }

const ClassInfo& MojiFaceView::classInfo()
{
    static const ClassInfo info("MojiFaceView", &View::classInfo());
    return info;
}

void MojiFaceView::showMessage(const Value& runs, double width)
{
    data_ = runs;
    viewWidth_ = width;
    setNeedsDisplay();
}

std::string MojiFaceView::displayText() const
{
    std::string text;
    for (const Value& run : data_.elements()) text += run.toText();
    return text;
}

void MojiFaceView::draw(Painter& painter, Rect)
{
    if (!data_.isArray()) return;
    const EmojiTable& table = EmojiTable::shared();
    Pen pen{0, 0, viewWidth_ - kEmojiSize};
    for (const Value& run : data_.elements()) {
        std::string element = run.toText();
        const std::string* image = isBracketed(element) ? table.imageFor(element) : nullptr;
        if (image && Image::named(*image)->exists()) {
            pen.wrapIfPast();
            painter.drawImage(*image, Rect{pen.x, pen.y, kEmojiSize, kEmojiSize});
            pen.x += kEmojiSize;
        } else {
            drawText(painter, pen, element, element == commentName_ ? kFaceNameColor : kTextColor);
        }
    }
}

// One UTF-16 unit at a time, as the line is measured by its hosts; a pair of units outside the
// basic plane goes as one character, since half of one cannot be drawn.
void MojiFaceView::drawText(Painter& painter, Pen& pen, const std::string& text, Color color) const
{
    const Font font = Font::system(kFontSize);
    for (char32_t codePoint : codePoints(text)) {
        std::string glyph = toUtf8(codePoint);
        double w = std::min(TextMeasurer::glyphWidth(glyph, font), viewWidth_);
        pen.wrapIfPast();
        painter.drawText(glyph, font, color, Rect{pen.x, pen.y, w, height()}, TextAlignment::Left);
        pen.x += w;
    }
}
