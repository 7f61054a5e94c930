/*
 * Lays attributed text out as positioned pieces. The constructor takes the string's stretches,
 * breakLines splits them into lines of measured glyphs, and lines are kept while they fit the
 * height and maxLines. The rest can be folded into the last kept line and cut with "…". placeLine
 * then merges neighbouring glyphs into Pieces that sit on their line's bottom. Glyphs point into
 * the stretches, which live only during the constructor; Pieces copy font, colour and underline,
 * so nothing points into them afterwards.
 */
#include "platform/gfx/AttributedTextLayout.h"

#include "platform/gfx/Painter.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/base/Utf16.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace platform {

namespace {

double lineHeightOf(const Font& font)
{
    // A line's height is the measured height of "X" with no limits.
    return TextMeasurer::textSize("X", font, {TextMeasurer::kNoLimit, TextMeasurer::kNoLimit}).height;
}

double widthOf(const std::string& character, const Font& font)
{
    // Labels repeat the same characters in the same few fonts.
    static std::mutex mutex;
    // The cache is shared across threads, hence the lock. It is keyed by every font field plus the
    // character, and emptied whole once it passes 4096 entries rather than evicting single ones.
    static std::map<std::tuple<std::string, double, bool, bool, std::string>, double> cache;
    std::lock_guard lock(mutex);
    auto key = std::make_tuple(font.family, font.size, font.bold, font.italic, character);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    double width = TextMeasurer::lineWidth(character, font);
    if (cache.size() > 4096) cache.clear();
    cache.emplace(std::move(key), width);
    return width;
}

void underline(Painter& painter, const AttributedTextLayout::Piece& piece, const Rect& at)
{
    int code = piece.underlineStyle & 0xFF;
    if (code == 0) return;
    StrokeStyle stroke;
    stroke.color = piece.color;
    stroke.width = code == 2 ? 2 : 1;
    double y = at.maxY() - 1;
    for (int line = 0; line < (code == 9 ? 2 : 1); ++line, y -= 2) {
        Path path;
        path.moveTo(at.x, y);
        path.lineTo(at.maxX(), y);
        painter.strokePath(path, stroke);
    }
}

}  // namespace

double AttributedTextLayout::height() const
{
    double bottom = 0;
    // Lines stack down from 0, so the greatest piece bottom is the last kept line's bottom.
    for (const Piece& piece : pieces_) bottom = std::max(bottom, piece.rect.maxY());
    return bottom;
}

void AttributedTextLayout::draw(Painter& painter, Point origin) const
{
    for (const Piece& piece : pieces_) {
        Rect at = piece.rect;
        at.x += origin.x;
        at.y += origin.y;
        painter.drawText(piece.text, piece.font, piece.color, at, TextAlignment::Left);
        underline(painter, piece, at);
    }
}

Font AttributedTextLayout::fontOf(const TextAttributes& attributes)
{
    return attributes.font.value_or(AttributedString::defaultFont());
}

Color AttributedTextLayout::colorOf(const TextAttributes& attributes)
{
    return attributes.color.value_or(AttributedString::defaultColor());
}

AttributedTextLayout::AttributedTextLayout(const AttributedString& text, Size size, TextAlignment alignment,
                                           int maxLines, bool cutWithEllipsis)
{
    auto stretches = text.stretches();
    std::vector<Line> lines = breakLines(stretches, size.width);
    // The tallest font among the line's glyphs sets its height; an empty line (from "\n\n") takes
    // the default font's height.
    auto heightOf = [](const Line& line) {
        double height = 0;
        for (const Glyph& g : line) height = std::max(height, lineHeightOf(fontOf(*g.attributes)));
        return line.empty() ? lineHeightOf(AttributedString::defaultFont()) : height;
    };
    // The lines that fit the height and the number allowed.
    size_t kept = 0;
    double bottom = 0;
    while (kept < lines.size() && (maxLines <= 0 || kept < static_cast<size_t>(maxLines)) &&
           bottom + heightOf(lines[kept]) <= size.height)
        bottom += heightOf(lines[kept++]);
    if (cutWithEllipsis && kept > 0 && kept < lines.size()) {
        // The last line kept runs on into what is left out and is cut short with "…".
        Line& last = lines[kept - 1];
        // Everything left out is appended to the last kept line so the ellipsis cut trims from the
        // true end. The widths carried by the glyphs are summed again there.
        for (size_t i = kept; i < lines.size(); ++i) last.insert(last.end(), lines[i].begin(), lines[i].end());
        cutWithEllipsisAt(last, size.width);
    }
    double top = 0;
    for (size_t i = 0; i < kept; ++i) {
        double height = heightOf(lines[i]);
        placeLine(lines[i], lineLeft(lines[i], size.width, alignment), top, height);
        top += height;
        ++lineCount_;
    }
}

void AttributedTextLayout::cutWithEllipsisAt(Line& line, double width)
{
    // Glyphs come off the end while the rest plus "…" (in the last glyph's font) is wider than
    // `width`, or while the line ends in a space. With glyphs 10 wide, "…" 8 wide and width 50,
    // seven glyphs drop to four: 40 + 8 = 48.
    if (line.empty()) return;
    const std::string ellipsis = "\u2026";
    const TextAttributes* attributes = line.back().attributes;
    double used = 0;
    for (const Glyph& g : line) used += g.width;
    auto ellipsisWidth = [&] { return widthOf(ellipsis, fontOf(*(line.empty() ? attributes : line.back().attributes))); };
    while (!line.empty() && (used + ellipsisWidth() > width || line.back().text == " ")) {
        used -= line.back().width;
        line.pop_back();
    }
    // When every glyph was removed, "…" keeps the attributes of the original last glyph, and the
    // line is just "…", however wide.
    if (!line.empty()) attributes = line.back().attributes;
    line.push_back({ellipsis, attributes, widthOf(ellipsis, fontOf(*attributes))});
}

std::vector<AttributedTextLayout::Line> AttributedTextLayout::breakLines(
    const std::vector<AttributedString::Stretch>& stretches, double width)
{
    std::vector<Line> lines;
    Line line;
    double used = 0;
    for (const auto& stretch : stretches) {
        Font font = fontOf(stretch.attributes);
        for (char32_t cp : codePoints(stretch.text)) {
            // The newline is not a glyph; it ends the current line, even an empty one.
            if (cp == '\n') {
                lines.push_back(std::move(line));
                line.clear();
                used = 0;
                continue;
            }
            std::string character = toUtf8(cp);
            double w = widthOf(character, font);
            // A space may hang past the edge; any other character that does not fit moves on.
            if (cp != ' ' && !line.empty() && used + w > width) {
                auto lastSpace = std::find_if(line.rbegin(), line.rend(), [](const Glyph& g) { return g.text == " "; });
                Line next;
                if (lastSpace != line.rend()) {
                    auto cut = lastSpace.base();
                    next.assign(cut, line.end());
                    line.erase(cut, line.end());
                }
                lines.push_back(std::move(line));
                line = std::move(next);
                used = 0;
                for (const Glyph& g : line) used += g.width;
            }
            // The pointer to the stretch's attributes is what placeLine later groups by.
            line.push_back({std::move(character), &stretch.attributes, w});
            used += w;
        }
    }
    // A final empty line is dropped, so "a\n" gives one line while "\n" inside the text keeps
    // empty lines.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

double AttributedTextLayout::lineLeft(const Line& line, double width, TextAlignment alignment)
{
    if (alignment == TextAlignment::Left) return 0;
    // The space a wrapped line ends with hangs past its end and takes no room.
    auto end = line.end();
    while (end != line.begin() && (end - 1)->text == " ") --end;
    double used = 0;
    for (auto g = line.begin(); g != end; ++g) used += g->width;
    // A line wider than the room (a lone long character) starts at the left.
    double spare = std::max(0.0, width - used);
    // With width 100 and 60 used, Center starts at 20 and Right at 40.
    return alignment == TextAlignment::Center ? spare / 2 : spare;
}

void AttributedTextLayout::placeLine(const Line& line, double left, double top, double height)
{
    double x = left;
    size_t i = 0;
    while (i < line.size()) {
        const TextAttributes* attributes = line[i].attributes;
        Piece piece;
        piece.font = fontOf(*attributes);
        piece.color = colorOf(*attributes);
        piece.underlineStyle = attributes->underlineStyle;
        double width = 0;
        // Runs are grouped by attribute pointer. Glyphs of one stretch share it, and the ellipsis
        // takes its neighbour's, so it joins that run.
        for (; i < line.size() && line[i].attributes == attributes; ++i) {
            piece.text += line[i].text;
            width += line[i].width;
        }
        double pieceHeight = lineHeightOf(piece.font);
        // Bottoms are aligned: at top 40, line height 20 and a piece 14 tall, the piece's y is 46.
        piece.rect = {x, top + height - pieceHeight, width, pieceHeight};
        x += width;
        pieces_.push_back(std::move(piece));
    }
}

}  // namespace platform
