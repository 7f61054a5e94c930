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
    return TextMeasurer::textSize("X", font, {TextMeasurer::kNoLimit, TextMeasurer::kNoLimit}).height;
}

double widthOf(const std::string& character, const Font& font)
{
    // Labels repeat the same characters in the same few fonts.
    static std::mutex mutex;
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

AttributedTextLayout::AttributedTextLayout(const AttributedString& text, Size size, TextAlignment alignment)
{
    auto stretches = text.stretches();
    double top = 0;
    for (const Line& line : breakLines(stretches, size.width)) {
        double height = 0;
        for (const Glyph& g : line) height = std::max(height, lineHeightOf(fontOf(*g.attributes)));
        if (line.empty()) height = lineHeightOf(AttributedString::defaultFont());
        if (top + height > size.height) break;
        placeLine(line, lineLeft(line, size.width, alignment), top, height);
        top += height;
        ++lineCount_;
    }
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
            line.push_back({std::move(character), &stretch.attributes, w});
            used += w;
        }
    }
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
        for (; i < line.size() && line[i].attributes == attributes; ++i) {
            piece.text += line[i].text;
            width += line[i].width;
        }
        double pieceHeight = lineHeightOf(piece.font);
        piece.rect = {x, top + height - pieceHeight, width, pieceHeight};
        x += width;
        pieces_.push_back(std::move(piece));
    }
}

}  // namespace platform
