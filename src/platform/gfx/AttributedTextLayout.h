#pragma once

#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/TextAlignment.h"

#include <string>
#include <vector>

namespace platform {

class Painter;

// Attributed text laid out in lines within a width: a line breaks after its last space when
// the next character does not fit, or before that character when the line has no space; "\n"
// starts a line. Lines below the height are left out. Within a line, stretches stand on a
// common bottom, and each line lies at the left, in the middle or at the right of the width.
class AttributedTextLayout {
public:
    struct Piece {
        std::string text;
        Font font;
        Color color;
        int underlineStyle = 0;
        Rect rect;   // from the layout's top left
    };

    // At most maxLines lines (0: as many as fit); cutWithEllipsis: when text is left out, the
    // last line kept ends in "…", as a label's plain text does.
    AttributedTextLayout(const AttributedString& text, Size size, TextAlignment alignment = TextAlignment::Left,
                         int maxLines = 0, bool cutWithEllipsis = false);

    const std::vector<Piece>& pieces() const { return pieces_; }
    int lineCount() const { return lineCount_; }
    // The bottom of the last line kept (0 without lines).
    double height() const;
    // Every piece in its font and colour, with its underline, the layout's top left at origin.
    void draw(Painter& painter, Point origin) const;

    static Font fontOf(const TextAttributes& attributes);
    static Color colorOf(const TextAttributes& attributes);

private:
    struct Glyph {
        std::string text;
        const TextAttributes* attributes;
        double width;
    };
    using Line = std::vector<Glyph>;

    static void cutWithEllipsisAt(Line& line, double width);
    static std::vector<Line> breakLines(const std::vector<AttributedString::Stretch>& stretches, double width);
    void placeLine(const Line& line, double left, double top, double height);
    static double lineLeft(const Line& line, double width, TextAlignment alignment);

    std::vector<Piece> pieces_;
    int lineCount_ = 0;
};

}  // namespace platform
