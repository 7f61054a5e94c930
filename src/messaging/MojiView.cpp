#include "messaging/MojiView.h"

#include "core/EmojiTable.h"
#include "core/GlyphWidthTable.h"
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

// The width of each character at the view's font, kept for the life of the program (bounded by
// the code space), each read from the font's advances on first sight.
class MojiGlyphWidths {
public:
    double width(std::string_view glyph) { return std::min(table_.width(glyph), MojiView::kWidthRule); }
    double height()
    {
        if (height_ < 0) height_ = std::min(TextMeasurer::lineHeight(Font::system(MojiView::kFontSize)), MojiView::kCharBoxHeight);
        return height_;
    }
    size_t bytes() const { return table_.bytes(); }

private:
    GlyphWidthTable table_{Font::system(MojiView::kFontSize)};
    double height_ = -1;
};

MojiGlyphWidths& mojiGlyphWidths()
{
    static MojiGlyphWidths widths;
    return widths;
}

size_t placedCharacters = 0;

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
            std::string_view glyph = piece.substr(0, GlyphWidthTable::sequenceLength(piece));
            piece.remove_prefix(glyph.size());
            double w = widths.width(glyph);
            ++placedCharacters;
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

// A text laid out at a width: its items and the index of each line's first item (line n lies
// n line heights down).
struct MojiView::Laid {
    std::string text;
    double maxWidth = 0;
    Size size;
    std::vector<Placed> placed;
    std::vector<uint32_t> lineFirst;

    // The memory it uses: the room reserved for items and never written is never touched.
    size_t bytes() const { return sizeof(Laid) + text.size() + placed.size() * sizeof(Placed) + lineFirst.size() * sizeof(uint32_t); }
};

// The layouts made so far, found by their text and width, while they hold at most kKeptBytes.
class MojiView::KeptLayouts {
public:
    static KeptLayouts& shared()
    {
        static KeptLayouts kept;
        return kept;
    }

    std::shared_ptr<const Laid> of(std::string_view text, double maxWidth)
    {
        const size_t key = std::hash<std::string_view>()(text) * 31 + std::hash<double>()(maxWidth);
        auto [first, last] = kept_.equal_range(key);
        for (auto it = first; it != last; ++it)
            if (it->second->maxWidth == maxWidth && it->second->text == text) return it->second;
        std::shared_ptr<const Laid> laid = layOut(text, maxWidth);
        const size_t bytes = laid->bytes();
        if (bytes > kKeptBytes) return laid;
        if (bytes_ + bytes > kKeptBytes) {
            kept_.clear();
            bytes_ = 0;
        }
        bytes_ += bytes;
        kept_.emplace(key, laid);
        return laid;
    }
    size_t bytes() const { return bytes_; }

private:
    std::unordered_multimap<size_t, std::shared_ptr<const Laid>> kept_;
    size_t bytes_ = 0;
};

std::shared_ptr<const MojiView::Laid> MojiView::layOut(std::string_view text, double maxWidth)
{
    auto laid = std::make_shared<Laid>();
    laid->text = std::string(text);
    laid->maxWidth = maxWidth;
    // Room for an item a byte, the most there can be, so the items are written once and never
    // moved; the room they leave unused is never touched.
    laid->placed.reserve(text.size());
    const char* start = laid->text.data();
    double nextLineTop = 0;
    laid->size = walk(laid->text, maxWidth, [&](const Piece& piece) {
        // Lines are the pen's: one starts where the item's top moves down.
        while (nextLineTop <= piece.frame.y) {
            laid->lineFirst.push_back(static_cast<uint32_t>(laid->placed.size()));
            nextLineTop += kLineHeight;
        }
        // A character of no width draws nothing: only what can show is kept.
        if (!piece.emoji && piece.frame.width <= 0) return;
        Placed placed;
        placed.begin = static_cast<uint32_t>(piece.text.data() - start);
        placed.length = static_cast<uint32_t>(piece.text.size());
        placed.emoji = piece.emoji;
        placed.x = piece.frame.x;
        laid->placed.push_back(placed);
    });
    return laid;
}

Size MojiView::keptSize(std::string_view text, double maxWidth) { return KeptLayouts::shared().of(text, maxWidth)->size; }

size_t MojiView::charactersPlaced() { return placedCharacters; }

size_t MojiView::keptBytes() { return KeptLayouts::shared().bytes() + mojiGlyphWidths().bytes(); }

std::string MojiView::displayText() const { return laid_ ? laid_->text : std::string(); }

void MojiView::setContent(std::string_view text, double maxWidth)
{
    if (!laid_ || laid_->maxWidth != maxWidth || laid_->text != text) {
        laid_ = KeptLayouts::shared().of(text, maxWidth);
        setFrame(Rect{0, 0, laid_->size.width, laid_->size.height});
        setNeedsDisplay();
        return;
    }
    setFrame(Rect{0, 0, frame().width, frame().height});
}

MojiView::Piece MojiView::pieceOf(const Placed& placed, size_t line) const
{
    std::string_view text = std::string_view(laid_->text).substr(placed.begin, placed.length);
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
    if (!laid_ || laid_->lineFirst.empty() || area.isEmpty()) return;
    const std::vector<Placed>& placed = laid_->placed;
    const std::vector<uint32_t>& lineFirst = laid_->lineFirst;
    // An item reaches at most its box's height below its line's top and the rule's width right.
    const double reach = std::max(kEmojiSize, kCharBoxHeight);
    const double lines = static_cast<double>(lineFirst.size());
    const double firstLine = std::clamp(std::floor((area.y - reach) / kLineHeight), 0.0, lines);
    const double lastLine = std::clamp(std::floor(area.maxY() / kLineHeight), -1.0, lines - 1);
    for (auto line = static_cast<size_t>(firstLine); static_cast<double>(line) <= lastLine; ++line) {
        auto begin = placed.begin() + lineFirst[line];
        auto end = line + 1 < lineFirst.size() ? placed.begin() + lineFirst[line + 1] : placed.end();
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
