#include "messaging/MojiView.h"

#include "core/EmojiTable.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextLayout.h"
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <memory>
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

// The basic-plane character a sequence of sequenceLength() spells in its shortest form; false
// for anything else (other planes, surrogates, overlong forms, broken bytes), which is looked up
// by its bytes.
bool basicPlaneCharacter(std::string_view glyph, char32_t& character)
{
    auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(glyph[i])); };
    if (glyph.size() == 1) {
        character = byte(0);
        return character < 0x80;
    }
    if (glyph.size() == 2) {
        character = (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        return character >= 0x80;
    }
    if (glyph.size() == 3) {
        character = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        return character >= 0x800 && (character < 0xD800 || character > 0xDFFF);
    }
    return false;
}

// The measured width of each character at the view's font, kept for the life of the program:
// a text measures each distinct character once, and a basic-plane character is found again by
// an index, so a long text is laid out at the cost of a walk over it.
class MojiGlyphWidths {
public:
    double width(std::string_view glyph)
    {
        char32_t character = 0;
        if (basicPlaneCharacter(glyph, character)) {
            double& w = basicPlane_[character];
            if (w < 0) w = measure(glyph);
            return w;
        }
        auto found = others_.find(glyph);
        if (found != others_.end()) return found->second;
        return others_.emplace(std::string(glyph), measure(glyph)).first->second;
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
    static double measure(std::string_view glyph)
    {
        const Font font = Font::system(MojiView::kFontSize);
        return std::min(TextMeasurer::glyphWidth(std::string(glyph), font), MojiView::kWidthRule);
    }

    std::vector<double> basicPlane_ = std::vector<double>(0x10000, -1);
    std::unordered_map<std::string, double, Hash, std::equal_to<>> others_;
    double height_ = -1;
};

MojiGlyphWidths& mojiGlyphWidths()
{
    static MojiGlyphWidths widths;
    return widths;
}

// Each character drawn as a one-line label of its own size would draw it, laid out once and kept
// while the characters drawn stay few; the whole set is dropped past that, as a text of
// thousands of distinct characters draws only a screenful at a time.
class MojiGlyphLayouts {
public:
    static constexpr size_t kKept = 1024;

    const TextLayout& of(const std::string& glyph, Size box)
    {
        auto found = layouts_.find(glyph);
        if (found != layouts_.end()) return *found->second;
        if (layouts_.size() >= kKept) layouts_.clear();
        auto made = std::make_unique<TextLayout>(glyph, Font::system(MojiView::kFontSize), box, 1, TextAlignment::Left);
        return *layouts_.emplace(glyph, std::move(made)).first->second;
    }

private:
    std::unordered_map<std::string, std::unique_ptr<TextLayout>> layouts_;
};

MojiGlyphLayouts& mojiGlyphLayouts()
{
    static MojiGlyphLayouts layouts;
    return layouts;
}

// The pen of one layout: the wrap is decided before an item, the width rule after it.
struct MojiPen {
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

// The one walk of the layout, handing each item to the visitor.
template <class Visit>
Size MojiView::walk(std::string_view text, double maxWidth, Visit&& visit)
{
    std::vector<std::string_view> pieces;
    getImageRange(text, pieces);
    MojiGlyphWidths& widths = mojiGlyphWidths();
    const double charHeight = widths.height();
    MojiPen pen{maxWidth};
    for (std::string_view piece : pieces) {
        if (isBracketed(piece)) {
            pen.beforeItem();
            visit(Piece{true, piece, Rect{pen.x, pen.y, kEmojiSize, kEmojiSize}});
            pen.afterItem(kEmojiSize);
            continue;
        }
        while (!piece.empty()) {
            std::string_view glyph = piece.substr(0, sequenceLength(piece));
            piece.remove_prefix(glyph.size());
            double w = widths.width(glyph);
            pen.beforeItem();
            visit(Piece{false, glyph, Rect{pen.x, pen.y, w, charHeight}});
            pen.afterItem(w);
        }
    }
    return Size{pen.width, pen.lastTop + kLineHeight};
}

Size MojiView::layout(std::string_view text, double maxWidth, const PieceSink* sink)
{
    if (!sink) return walk(text, maxWidth, [](const Piece&) {});
    return walk(text, maxWidth, *sink);
}

void MojiView::setContent(std::string_view text, double maxWidth)
{
    if (maxWidth != maxWidth_ || text != text_) {
        text_ = std::string(text);
        maxWidth_ = maxWidth;
        std::vector<Placed>().swap(placed_);
        std::vector<uint32_t>().swap(lineFirst_);
        // Room for an item a byte, the most there can be, so the items are written once and
        // never moved; the room they leave unused is never touched.
        placed_.reserve(text_.size());
        const char* start = text_.data();
        double nextLineTop = 0;
        Size size = walk(text_, maxWidth, [&](const Piece& piece) {
            // Lines are the pen's: one starts where the item's top moves down.
            while (nextLineTop <= piece.frame.y) {
                lineFirst_.push_back(static_cast<uint32_t>(placed_.size()));
                nextLineTop += kLineHeight;
            }
            // A character of no width draws nothing: only what can show is kept.
            if (!piece.emoji && piece.frame.width <= 0) return;
            Placed placed;
            placed.begin = static_cast<uint32_t>(piece.text.data() - start);
            placed.length = static_cast<uint32_t>(piece.text.size());
            placed.emoji = piece.emoji;
            placed.x = piece.frame.x;
            placed_.push_back(placed);
        });
        setFrame(Rect{0, 0, size.width, size.height});
        setNeedsDisplay();
        return;
    }
    setFrame(Rect{0, 0, frame().width, frame().height});
}

MojiView::Piece MojiView::pieceOf(const Placed& placed, size_t line) const
{
    std::string_view text = std::string_view(text_).substr(placed.begin, placed.length);
    const double y = static_cast<double>(line) * kLineHeight;
    if (placed.emoji) return Piece{true, text, Rect{placed.x, y, kEmojiSize, kEmojiSize}};
    MojiGlyphWidths& widths = mojiGlyphWidths();
    return Piece{false, text, Rect{placed.x, y, widths.width(text), widths.height()}};
}

// Visits the kept items whose boxes meet the area, line by line: the lines are found by their
// tops and the items of a line by their starts, so the cost is what the area holds.
template <class Visit>
void MojiView::forEachIn(const Rect& area, Visit&& visit) const
{
    if (lineFirst_.empty() || area.isEmpty()) return;
    // An item reaches at most its box's height below its line's top and the rule's width right.
    const double reach = std::max(kEmojiSize, kCharBoxHeight);
    const double lines = static_cast<double>(lineFirst_.size());
    const double firstLine = std::clamp(std::floor((area.y - reach) / kLineHeight), 0.0, lines);
    const double lastLine = std::clamp(std::floor(area.maxY() / kLineHeight), -1.0, lines - 1);
    for (auto line = static_cast<size_t>(firstLine); static_cast<double>(line) <= lastLine; ++line) {
        auto begin = placed_.begin() + lineFirst_[line];
        auto end = line + 1 < lineFirst_.size() ? placed_.begin() + lineFirst_[line + 1] : placed_.end();
        begin = std::partition_point(begin, end, [&](const Placed& p) { return p.x + kWidthRule <= area.x; });
        for (auto it = begin; it != end && it->x < area.maxX(); ++it) {
            Piece piece = pieceOf(*it, line);
            const Rect& f = piece.frame;
            if (f.maxX() > area.x && f.maxY() > area.y && f.y < area.maxY()) visit(piece);
        }
    }
}

std::vector<MojiView::Piece> MojiView::piecesIn(const Rect& area) const
{
    std::vector<Piece> pieces;
    forEachIn(area, [&](const Piece& piece) { pieces.push_back(piece); });
    return pieces;
}

// Each item looks as a view of its own would draw it: a token's picture filling its place (none
// when the table has no such token), a character as a one-line label at its box, centred
// vertically.
void MojiView::draw(Painter& painter, Rect)
{
    const EmojiTable& table = EmojiTable::shared();
    MojiGlyphLayouts& layouts = mojiGlyphLayouts();
    std::string glyph;
    forEachIn(painter.clipBounds(), [&](const Piece& piece) {
        const Rect& f = piece.frame;
        if (piece.emoji) {
            const std::string* image = table.imageFor(piece.text);
            if (image && !image->empty()) painter.drawImage(*image, f);
            return;
        }
        if (f.height <= 0) return;
        glyph.assign(piece.text);
        const TextLayout& laid = layouts.of(glyph, f.size());
        const double height = laid.metrics().size.height;
        painter.drawTextLayout(laid, glyph, Color::black(), {f.x, f.y + (f.height - height) / 2, f.width, height});
    });
}
