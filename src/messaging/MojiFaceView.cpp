/*
 * Draws a list of runs as text labels and emoji pictures laid out left to right with wrapping,
 * with a Line tracking the pen. Text of one colour is gathered into a pending string that flush
 * lays down as one label. Each colour change, emoji and wrap flushes first, so a label covers one
 * stretch of one line. showMessage clears the view and rebuilds it from scratch on every call.
 */
#include "messaging/MojiFaceView.h"

#include "core/DataUtils.h"
#include "core/EmojiTable.h"
#include "platform/base/Utf16.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasurer.h"

using namespace platform;

namespace {

const Color kNameColor = Color::rgb(69, 108, 151);
const Color kTextColor = Color::rgb(137, 137, 137);

}  // namespace

// The pieces of one line not yet laid down as a label, and where the pen stands.
struct MojiFaceView::Line {
    // The wrap width; x and y are the pen, and labelX is where the pending label starts.
    double width = 0;
    double x = 0, y = 0;
    double labelX = 0;
    std::string pending;
    Color color;
};

MojiFaceView::MojiFaceView() : View(Rect{}) {}

const ClassInfo& MojiFaceView::classInfo()
{
    static const ClassInfo info("MojiFaceView", &View::classInfo());
    return info;
}

void MojiFaceView::showMessage(const Value& runs, double width)
{
    // Iterates a copy of the subviews so that removal does not change the list.
    for (const auto& v : std::vector<std::shared_ptr<View>>(subviews())) v->removeFromSuperview();
    shownText_.clear();
    Line line;
    line.width = width;
    const EmojiTable& table = EmojiTable::shared();
    for (size_t i = 0; i < runs.count(); ++i) {
        std::string run = runs.at(i).toText();
        shownText_ += run;
        // A run matching an emoji token becomes a picture; any other run is text.
        if (const std::string* image = table.imageFor(run))
            addEmoji(line, *image);
        else
            addText(line, run, i == 0 && !commentName_.empty() && run == commentName_ ? kNameColor : kTextColor);
    }
    flush(line);
}

void MojiFaceView::addText(Line& line, const std::string& text, Color color)
{
    // A change of colour starts a new label.
    if (line.color != color) flush(line);
    line.color = color;
    const Font font = Font::system(kFontSize);
    std::u16string units;
    appendUtf8AsUtf16(units, text);
    for (size_t i = 0; i < units.size(); ++i) {
        // A high surrogate is taken with the unit after it, so a pair is never split across lines;
        // a lone high surrogate at the end is taken by itself.
        size_t n = (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size()) ? 2 : 1;
        std::string glyph = utf16ToUtf8(units.substr(i, n));
        i += n - 1;
        // Wraps before a glyph once the pen has passed the width less the emoji width: with a
        // width of 200, a glyph starting beyond x 182 goes to the next line.
        if (line.x > line.width - DataUtils::kEmojiWidth) {
            flush(line);
            line.x = line.labelX = 0;
            line.y += DataUtils::kLineHeight;
        }
        line.pending += glyph;
        line.x += TextMeasurer::glyphWidth(glyph, font);
    }
}

void MojiFaceView::addEmoji(Line& line, const std::string& image)
{
    // Pending text is laid down first so that the picture follows it.
    flush(line);
    if (line.x > line.width - DataUtils::kEmojiWidth) {
        line.x = 0;
        line.y += DataUtils::kLineHeight;
    }
    auto picture = make<ImageView>(Rect{line.x, line.y, DataUtils::kEmojiWidth, DataUtils::kEmojiWidth});
    picture->setImageNamed(image);
    addSubview(picture);
    line.x += DataUtils::kEmojiWidth;
    line.labelX = line.x;
}

void MojiFaceView::flush(Line& line)
{
    if (!line.pending.empty()) {
        // The label's width is the pen's advance since labelX plus one point, and its height
        // matches the emoji's.
        auto label = make<Label>(Rect{line.labelX, line.y, line.x - line.labelX + 1, DataUtils::kEmojiWidth});
        label->setFont(Font::system(kFontSize));
        label->setTextColor(line.color);
        label->setText(line.pending);
        addSubview(label);
        line.pending.clear();
    }
    // Moves the label start to the pen even when nothing was pending, so the next label begins
    // here.
    line.labelX = line.x;
}
