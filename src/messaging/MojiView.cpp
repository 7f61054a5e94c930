#include "messaging/MojiView.h"

#include "core/EmojiTable.h"
#include "core/GlyphWidthTable.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextLayout.h"
#include "platform/gfx/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
    GlyphWidthTable& table_ = GlyphWidthTable::forFont(Font::system(MojiView::kFontSize));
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

// The one walk of the layout, handing each item to the visitor. It may start at any item of a
// text walked before (with the pen where that walk had it): a bracketed piece never holds an
// item's start, so the pieces found from there are the same.
template <bool Counted, class Visit>
Size MojiView::walk(std::string_view text, double maxWidth, Visit&& visit, double startX, double startY)
{
    std::vector<std::string_view> pieces;
    getImageRange(text, pieces);
    MojiGlyphWidths& widths = mojiGlyphWidths();
    const double charHeight = widths.height();
    MojiPen pen{maxWidth, startX, startY};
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
            if constexpr (Counted) ++placedCharacters;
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

// A text's length and two independent 64-bit hashes of it: the layouts find their text by these
// instead of keeping a copy of it beside the row that holds it.
struct MojiView::Print {
    size_t length = 0;
    size_t first = 0;
    uint64_t second = 0;

    static Print of(std::string_view text)
    {
        uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
        size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            h = (h ^ word) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        for (; i < text.size(); ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 0x100000001B3ull;
        return Print{text.size(), std::hash<std::string_view>()(text), h};
    }
    bool operator==(const Print&) const = default;
};

// A text laid out at a width: its marks and the index of each line's first mark (line n lies n
// line heights down), known by the text's print.
struct MojiView::Laid {
    Print print;
    double maxWidth = 0;
    Size size;
    std::vector<Mark> marks;
    std::vector<uint32_t> lineFirst;

    size_t bytes() const { return sizeof(Laid) + marks.capacity() * sizeof(Mark) + lineFirst.capacity() * sizeof(uint32_t); }
    // The part of a text this layout places: what lies past 31 bits is not laid out.
    static std::string_view placed(std::string_view text) { return text.substr(0, std::min(text.size(), size_t{0x7fffffff})); }
    // Where the stretch of a mark ends: the next mark's start, or the placed text's end.
    size_t stretchEnd(size_t mark) const { return mark + 1 < marks.size() ? marks[mark + 1].begin : print.length; }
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
        text = Laid::placed(text);
        const Print print = Print::of(text);
        const size_t key = print.first * 31 + std::hash<double>()(maxWidth);
        auto [first, last] = kept_.equal_range(key);
        for (auto it = first; it != last; ++it)
            if (it->second->maxWidth == maxWidth && it->second->print == print) return it->second;
        std::shared_ptr<const Laid> laid = layOut(text, print, maxWidth);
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

std::shared_ptr<const MojiView::Laid> MojiView::layOut(std::string_view text, const Print& print, double maxWidth)
{
    auto laid = std::make_shared<Laid>();
    laid->print = print;
    laid->maxWidth = maxWidth;
    const char* start = text.data();
    double nextLineTop = 0;
    size_t sinceMark = 0;
    laid->size = walk(text, maxWidth, [&](const Piece& piece) {
        const auto begin = static_cast<uint32_t>(piece.text.data() - start);
        // Lines are the pen's: one starts where the item's top moves down.
        bool newLine = false;
        while (nextLineTop <= piece.frame.y) {
            laid->lineFirst.push_back(static_cast<uint32_t>(laid->marks.size()));
            nextLineTop += kLineHeight;
            newLine = true;
        }
        if (newLine || sinceMark == kMarkEvery) {
            Mark mark;
            mark.begin = begin;
            mark.x = piece.frame.x;
            laid->marks.push_back(mark);
            sinceMark = 0;
        }
        ++sinceMark;
        // A character of no width draws nothing: a stretch of such only is passed over.
        if (piece.emoji || piece.frame.width > 0) laid->marks.back().draws = 1;
    });
    laid->marks.shrink_to_fit();
    laid->lineFirst.shrink_to_fit();
    return laid;
}

Size MojiView::keptSize(std::string_view text, double maxWidth) { return KeptLayouts::shared().of(text, maxWidth)->size; }

size_t MojiView::charactersPlaced() { return placedCharacters; }

size_t MojiView::keptLayoutBytes() { return KeptLayouts::shared().bytes(); }

size_t MojiView::keptBytes() { return KeptLayouts::shared().bytes() + mojiGlyphWidths().bytes(); }

std::string MojiView::displayText() const { return laid_ ? std::string(text()) : std::string(); }

std::string_view MojiView::text() const
{
    const std::string_view shown = field_.empty() ? std::string_view(ownText_) : std::string_view(row_[field_].bytes());
    return Laid::placed(shown);
}

void MojiView::setContent(std::string_view text, double maxWidth)
{
    if (laid_ && laid_->maxWidth == maxWidth && this->text() == Laid::placed(text)) {
        setFrame(Rect{0, 0, frame().width, frame().height});
        return;
    }
    ownText_.assign(text);
    row_ = Value();
    field_.clear();
    show(ownText_, maxWidth);
}

void MojiView::setContent(const Value& row, std::string_view field, double maxWidth)
{
    const Value& value = row[field];
    if (!value.isText()) {
        setContent(value.toText(), maxWidth);
        return;
    }
    const std::string_view text = Laid::placed(value.bytes());
    // The same row's text is the same text: rows are not changed while they are shown.
    const std::string_view current = laid_ ? this->text() : std::string_view();
    if (laid_ && laid_->maxWidth == maxWidth && current.data() == text.data() && current.size() == text.size()) {
        setFrame(Rect{0, 0, frame().width, frame().height});
        return;
    }
    row_ = row;
    field_.assign(field);
    ownText_.clear();
    ownText_.shrink_to_fit();
    show(text, maxWidth);
}

void MojiView::show(std::string_view text, double maxWidth)
{
    laid_ = KeptLayouts::shared().of(text, maxWidth);
    setFrame(Rect{0, 0, laid_->size.width, laid_->size.height});
    setNeedsDisplay();
}

// Visits the items whose boxes meet the area, line by line: the lines are found by their tops
// and the stretches of a line by their marks' places, and only those stretches are walked again,
// so the cost is what the area holds.
template <class Visit>
void MojiView::forEachIn(const Rect& area, Visit&& visit) const
{
    if (!laid_ || laid_->lineFirst.empty() || area.isEmpty()) return;
    const std::vector<Mark>& marks = laid_->marks;
    const std::vector<uint32_t>& lineFirst = laid_->lineFirst;
    // An item reaches at most its box's height below its line's top and the rule's width right.
    const double reach = std::max(kEmojiSize, kCharBoxHeight);
    const double lines = static_cast<double>(lineFirst.size());
    const double firstLine = std::clamp(std::floor((area.y - reach) / kLineHeight), 0.0, lines);
    const double lastLine = std::clamp(std::floor(area.maxY() / kLineHeight), -1.0, lines - 1);
    const std::string_view text = this->text();
    // The layout is the text's (found by its print); a text that is not, which a row changed
    // under the view would be, is not walked.
    if (text.size() != laid_->print.length) return;
    for (auto line = static_cast<size_t>(firstLine); static_cast<double>(line) <= lastLine; ++line) {
        const size_t first = lineFirst[line];
        const size_t end = line + 1 < lineFirst.size() ? lineFirst[line + 1] : marks.size();
        // The stretch before the first mark that starts past the area's left may still reach it.
        size_t mark = static_cast<size_t>(std::partition_point(marks.begin() + static_cast<long>(first), marks.begin() + static_cast<long>(end),
                                                               [&](const Mark& m) { return m.x + kWidthRule <= area.x; }) -
                                          marks.begin());
        if (mark > first) --mark;
        const double y = static_cast<double>(line) * kLineHeight;
        for (; mark < end && marks[mark].x < area.maxX(); ++mark) {
            if (!marks[mark].draws) continue;
            const size_t from = marks[mark].begin;
            // A stretch lies on one line: its walk never wraps.
            walk<false>(text.substr(from, laid_->stretchEnd(mark) - from), std::numeric_limits<double>::infinity(), [&](const Piece& piece) {
                const Rect& f = piece.frame;
                if (!piece.emoji && f.width <= 0) return;
                if (f.maxX() > area.x && f.x < area.maxX() && f.maxY() > area.y && f.y < area.maxY()) visit(piece);
            }, marks[mark].x, y);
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
