#include "messaging/MojiView.h"

#include "core/EmojiTable.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>
#include <unordered_map>

using namespace platform;

namespace {

bool isBracketed(std::string_view piece) { return piece.size() >= 2 && piece.front() == '[' && piece.back() == ']'; }

// The length of the UTF-8 sequence at the start of the text; a broken sequence counts as one
// byte, so hostile texts still advance.
size_t sequenceLength(std::string_view text)
{
    auto lead = static_cast<unsigned char>(text[0]);
    size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (n > text.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return n;
}

// The measured width of each character at the view's font, kept for the life of the program:
// row heights of a long chat measure every distinct character once.
class CharWidths {
public:
    double width(std::string_view glyph)
    {
        auto found = widths_.find(glyph);
        if (found != widths_.end()) return found->second;
        const Font font = Font::system(MojiView::kFontSize);
        double w = std::min(TextMeasurer::glyphWidth(std::string(glyph), font), MojiView::kWidthRule);
        return widths_.emplace(std::string(glyph), w).first->second;
    }
    double height()
    {
        if (height_ < 0) height_ = std::min(TextMeasurer::lineHeight(Font::system(MojiView::kFontSize)), MojiView::kCharBoxHeight);
        return height_;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, double, Hash, std::equal_to<>> widths_;
    double height_ = -1;
};

CharWidths& charWidths()
{
    static CharWidths widths;
    return widths;
}

// The pen of one layout: the wrap is decided before an item, the width rule after it.
struct Pen {
    double maxWidth;
    double x = 0, y = 0, width = 0, lastTop = 0;

    void beforeItem()
    {
        if (x < maxWidth) return;
        y += MojiView::kLineHeight;
        x = 0;
        width = MojiView::kWidthRule;
        lastTop = y;
    }
    void afterItem(double itemWidth)
    {
        x += itemWidth;
        if (width < MojiView::kWidthRule) width = x;
    }
};

}  // namespace

MojiView::MojiView() : View(Rect{}) {}

const ClassInfo& MojiView::classInfo()
{
    static const ClassInfo info("MojiView", &View::classInfo());
    return info;
}

void MojiView::getImageRange(std::string_view text, std::vector<std::string_view>& pieces)
{
    // A loop, not a recursion: texts come from other users and may hold any number of pieces.
    for (;;) {
        size_t open = text.find('[');
        size_t close = open == std::string_view::npos ? open : text.find(']', open);
        if (close == std::string_view::npos) {
            pieces.push_back(text);
            return;
        }
        if (open > 0) pieces.push_back(text.substr(0, open));
        pieces.push_back(text.substr(open, close - open + 1));
        text.remove_prefix(close + 1);
    }
}

Size MojiView::layout(std::string_view text, double maxWidth, const PieceSink* sink)
{
    std::vector<std::string_view> pieces;
    getImageRange(text, pieces);
    CharWidths& widths = charWidths();
    Pen pen{maxWidth};
    for (std::string_view piece : pieces) {
        if (isBracketed(piece)) {
            pen.beforeItem();
            if (sink) (*sink)(Piece{true, piece, Rect{pen.x, pen.y, kEmojiSize, kEmojiSize}});
            pen.afterItem(kEmojiSize);
            continue;
        }
        while (!piece.empty()) {
            std::string_view glyph = piece.substr(0, sequenceLength(piece));
            piece.remove_prefix(glyph.size());
            double w = widths.width(glyph);
            pen.beforeItem();
            if (sink) (*sink)(Piece{false, glyph, Rect{pen.x, pen.y, w, widths.height()}});
            pen.afterItem(w);
        }
    }
    return Size{pen.width, pen.lastTop + kLineHeight};
}

void MojiView::setContent(std::string_view text, double maxWidth)
{
    text_ = std::string(text);
    const EmojiTable& table = EmojiTable::shared();
    const Font font = Font::system(kFontSize);
    PieceSink place = [&](const Piece& piece) {
        if (piece.emoji) {
            auto picture = make<ImageView>(piece.frame);
            const std::string* image = table.imageFor(piece.text);
            if (image) picture->setImageNamed(*image);
            addSubview(picture);
            return;
        }
        auto label = make<Label>(piece.frame);
        label->setFont(font);
        label->setTextColor(Color::black());
        label->setBackgroundColor(Color::clear());
        label->setText(std::string(piece.text));
        addSubview(label);
    };
    Size size = layout(text, maxWidth, &place);
    setFrame(Rect{0, 0, size.width, size.height});
}
