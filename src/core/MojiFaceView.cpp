#include "core/MojiFaceView.h"

#include "core/EmojiTable.h"
#include "core/GlyphWidthTable.h"
#include "platform/base/Utf16.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>

using namespace platform;

namespace {

const Color kFaceNameColor = Color::rgb(69, 108, 151);
const Color kTextColor = Color::rgb(137, 137, 137);

bool isBracketed(const std::string& s) { return s.size() >= 2 && s.front() == '[' && s.back() == ']'; }

size_t placedCount = 0;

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

void MojiFaceView::setCommentName(std::string name)
{
    if (name == commentName_) return;
    commentName_ = std::move(name);
    laidOut_ = false;
    setNeedsDisplay();
}

// Rows show their comments again at every reload: the same runs at the same width keep their places.
void MojiFaceView::showMessage(const Value& runs, double width)
{
    if (laidOut_ && width == viewWidth_ && runs == data_) return;
    data_ = runs;
    viewWidth_ = width;
    laidOut_ = false;
    setNeedsDisplay();
}

std::string MojiFaceView::displayText() const
{
    std::string text;
    for (const Value& run : data_.elements()) text += run.toText();
    return text;
}

size_t MojiFaceView::itemsPlaced() { return placedCount; }

void MojiFaceView::layOut()
{
    laidOut_ = true;
    placed_.clear();
    images_.clear();
    if (!data_.isArray()) return;
    const EmojiTable& table = EmojiTable::shared();
    Pen pen{0, 0, viewWidth_ - kEmojiSize};
    for (const Value& run : data_.elements()) {
        std::string element = run.toText();
        const std::string* image = isBracketed(element) ? table.imageFor(element) : nullptr;
        if (image && Image::named(*image)->exists()) {
            pen.wrapIfPast();
            images_.push_back(*image);
            placed_.push_back({pen.x, pen.y, kEmojiSize, 0, static_cast<int>(images_.size() - 1), false});
            ++placedCount;
            pen.x += kEmojiSize;
        } else {
            placeText(pen, element, element == commentName_);
        }
    }
}

// One character at a time, as the line is measured by its hosts; a character outside the basic
// plane goes as one, since half of one cannot be drawn.
void MojiFaceView::placeText(Pen& pen, const std::string& text, bool name)
{
    GlyphWidthTable& widths = GlyphWidthTable::forFont(Font::system(kFontSize));
    for (char32_t codePoint : codePoints(text)) {
        double w = std::min(widths.width(codePoint), viewWidth_);
        pen.wrapIfPast();
        placed_.push_back({pen.x, pen.y, w, codePoint, -1, name});
        ++placedCount;
        pen.x += w;
    }
}

// Places go down line by line, so the first one reaching the area is found by halving and the
// walk stops at the first line below it. A character is drawn from its place down to the view's
// bottom as it always was; its ink stays within a line step, or a font size right of its advance.
void MojiFaceView::draw(Painter& painter, Rect)
{
    if (!laidOut_) layOut();
    const Rect clip = painter.clipBounds();
    const double top = std::max(clip.y, 0.0), bottom = std::min(clip.maxY(), height());
    const double left = std::max(clip.x, 0.0), right = std::min(clip.maxX(), width());
    if (top >= bottom || left >= right) return;
    const Font font = Font::system(kFontSize);
    auto it = std::partition_point(placed_.begin(), placed_.end(),
                                   [&](const Placed& p) { return p.y + kLineStep <= top; });
    for (; it != placed_.end() && it->y < bottom; ++it) {
        const Placed& p = *it;
        if (p.x >= right || p.x + p.width + kFontSize <= left) continue;
        if (p.image >= 0) {
            painter.drawImage(images_[static_cast<size_t>(p.image)], Rect{p.x, p.y, kEmojiSize, kEmojiSize});
            continue;
        }
        painter.drawText(toUtf8(p.character), font, p.name ? kFaceNameColor : kTextColor,
                         Rect{p.x, p.y, p.width, height()}, TextAlignment::Left);
    }
}
