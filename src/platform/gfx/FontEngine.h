#pragma once

// Internal to the layer: the text measurer's pango setup (fonts, resolution, unhinted outlines),
// lent to the drawing code so that drawn text is laid out exactly as it was measured. Only
// sources that already talk to pango include this.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/TextAlignment.h"

typedef struct _PangoLayout PangoLayout;

namespace platform::fontengine {

// One line of a laid-out text: where it starts in the text (in bytes) and where it lies, in
// points from the top of the text's first line.
struct LineSpan {
    size_t start = 0;
    double top = 0, bottom = 0, width = 0;
};

// The lines of a text that a line limit and a height keep. Only as much of the text as they can
// show is handed to pango, a stretch at a time, so a long text costs what its kept lines cost.
struct LaidLines {
    std::vector<LineSpan> lines;
    size_t next = 0;      // where the text after the kept lines starts
    bool more = false;    // text follows the kept lines
    // The last kept line ends where a line of the text would hold more characters than its width
    // can show: the text is shown as if it ended there (no "…").
    bool endsShort = false;
    double width = 0;     // the widest kept line
    double height = 0;    // the bottom of the last kept line
    // The text made valid when it was not valid UTF-8 (offsets count in it); empty otherwise.
    std::string repaired;

    // Where the kept line ends (the next line's start, or the text's end).
    size_t lineEnd(size_t line) const
    {
        return line + 1 < lines.size() ? lines[line + 1].start : next;
    }
};

// The lines of the text in the font, wrapped at width (not wrapped when it is not a positive
// finite number below the widest width), keeping only the lines that end within maxHeight
// (always the first) and, when maxLines > 0, only that many. Results are remembered.
std::shared_ptr<const LaidLines> layLines(const std::string& text, const Font& font, Size maxSize, int maxLines);

// How many bytes of a text (valid UTF-8) from `from` hold enough characters to fill one more
// line at the width, at the narrowest glyph the font plausibly has.
size_t oneLineMore(std::string_view text, size_t from, const Font& font, double width);

// Lays the text out in the font, wrapped at the size's width (not wrapped when it is not a
// positive finite number) and aligned within it, and hands the layout to use while the measurer's
// lock is held. With maxLines > 0 a paragraph keeps that many lines, the last cut short with "…"
// when more would follow. Only the part of the text that shows within the size's height (when it
// is a positive finite number) and those lines is laid out; drawn there, it looks as the whole
// text does. The layout belongs to the measurer: use must not keep it or change it.
void withLayout(const std::string& text, const Font& font, Size size, TextAlignment alignment, int maxLines,
                const std::function<void(PangoLayout*)>& use);

// A layout of its own, kept between draws: made, used and released under the measurer's lock.
// With maxLines > 0 it is cut as withLayout cuts.
struct KeptLayout;
std::shared_ptr<KeptLayout> keepLayout(std::string_view text, const Font& font, double width, TextAlignment alignment,
                                       int maxLines);
void withKeptLayout(KeptLayout& kept, const std::function<void(PangoLayout*)>& use);

// The insertion point before the byte `index` of the text laid out left-aligned at the width
// (not wrapped when it is not a positive finite number): its x and its line's top and height,
// in points from the text's top left (a zero width). An empty text's is at the origin.
Rect insertionPoint(const std::string& text, const Font& font, double width, size_t index);
// The byte offset of the insertion point nearest to a point of that layout.
size_t insertionIndexAt(const std::string& text, const Font& font, double width, Point point);

// The byte offsets in text where an insertion point may stand (between whole characters as the
// user sees them: never inside a letter and its combining marks), from 0 to the text's size.
std::vector<size_t> caretStops(std::string_view text);
// The byte range of the word around the character at byte `index` (the last one at the end), as
// a double click selects it: the word it lies in, else that character with its marks alone.
std::pair<size_t, size_t> wordAround(std::string_view text, size_t index);

// Where a font's line lies around its baseline, in points: the line box of an ideograph (the
// box Chinese text is laid out in) and the height of a lower-case "x" (what a page layout places
// text runs by).
struct FontMetrics {
    double ascent = 0;    // line top to baseline
    double descent = 0;   // baseline to line bottom
    double xHeight = 0;
};
FontMetrics fontMetrics(const Font& font);

// Whether a typeface of that family name is installed (letter case ignored).
bool hasTypeface(const std::string& family);

// Forgets the texts laid out so far (their results are kept for texts measured again).
void forgetResults();

// Characters handed to pango since the program started, and by the calling thread.
size_t charactersLaidOut();
size_t charactersLaidOutHere();

// The width of one character (a Unicode scalar value) laid out alone on a line, as layLines
// measures it: the font's advance for its glyph where shaping it alone gives just that, else its
// glyphs shaped alone (marks, spaces, complex scripts and the like, about ten thousand in all),
// and laid out only for NUL, a tab and the line breaks.
double characterWidth(char32_t character, const Font& font);
// Characters whose width was read from the fonts' advances since the program started.
size_t charactersAdvanced();
// Characters whose width was found by shaping them alone since the program started.
size_t charactersShaped();

}  // namespace platform::fontengine
