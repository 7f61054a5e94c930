#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace platform {

// The size of a text as it is laid out in a font: lines wrap at a word where one fits and
// anywhere between two characters otherwise (so Chinese text breaks between any two
// characters), and each "\n" starts a new line.
struct TextMetrics {
    Size size;           // the widest line, and the height of the lines that fit
    int lineCount = 0;   // the lines that fit; 0 for an empty text
    // The bytes of the text those lines hold (of the text made valid, where it is not valid
    // UTF-8), and whether more of it follows them.
    size_t keptBytes = 0;
    bool more = false;
};

// Measures texts the way the screens draw them, with a real font engine over a fixed set of
// fonts, so a size is the same on every machine that ran the setup script. Sizes are in points
// (a 13-point font is 13 points high). The system face is Noto Sans CJK SC, with DejaVu Sans for
// the few characters it lacks; a named typeface that is not installed falls back to the system
// face of the same weight and slant.
//
// A long text costs what the limits let it show: only as much of it as can fill the lines kept
// is laid out, and a line that does not wrap stops being measured past a million points. A
// cluster (a letter and the marks on it, an emoji sequence) shows at most its first 30 joined
// characters, and a line at most as many characters, of any kind, as its width holds at a tenth
// of an em each: a text whose line would hold more ends there.
//
// Safe to call from any thread; calls are serialised, and a long text measured whole on a
// worker lets the others in between stretches of a few lines.
class TextMeasurer {
public:
    // A width or height that does not limit the text. Zero and negative limits mean the same.
    static constexpr double kNoLimit = std::numeric_limits<double>::infinity();

    // The width of the text on one line (of its widest line when it holds "\n").
    static double lineWidth(const std::string& text, const Font& font);
    // The width of the text's first line unwrapped, or `most` when it is wider: only what fits
    // in `most` is laid out, so a place that shows no more than that never measures a long text
    // whole.
    static double lineWidth(const std::string& text, const Font& font, double most);

    // The size of the text wrapped at maxSize.width, keeping only the lines that end within
    // maxSize.height (always the first line) and, when maxLines > 0, only that many lines.
    static Size textSize(const std::string& text, const Font& font, Size maxSize, int maxLines = 0);

    // The height of one line in the font: what an empty input or a one-line label takes.
    static double lineHeight(const Font& font);

    // The number of lines the text takes when wrapped at the width.
    static int lineCount(const std::string& text, const Font& font, double width);

    // Size and line count together, for callers that need both.
    static TextMetrics measure(const std::string& text, const Font& font, Size maxSize, int maxLines = 0);

    // Where a text input's insertion point before the byte `index` lies, the text laid out from
    // the left at the width (kNoLimit: one line): x, the line's top and height (a zero width).
    static Rect insertionPoint(const std::string& text, const Font& font, double width, size_t index);
    // The byte offset of the insertion point nearest to a point of the text laid out so.
    static size_t insertionIndexAt(const std::string& text, const Font& font, double width, Point point);

    // The byte offsets where an insertion point may stand: 0, the end, and between whole
    // characters as the user sees them (a letter with its combining marks is one).
    static std::vector<size_t> caretStops(std::string_view text);
    // The byte range a double click at the character at byte `index` selects: the word it lies
    // in, else that character (a space, a mark of punctuation) alone.
    static std::pair<size_t, size_t> wordAround(std::string_view text, size_t index);

    // The width of one character (a text of one glyph) on a line, kept once measured: texts
    // laid out a character at a time (runs mixed with emoji pictures) measure each character
    // once. clearCaches() forgets them and every text laid out so far.
    static double glyphWidth(const std::string& glyph, const Font& font);
    static void clearCaches();
    // The width of one character (a Unicode scalar value) as glyphWidth gives it for the
    // character alone, read from the font's advances where that is the same and otherwise from
    // the character shaped alone, so a text of thousands of distinct characters is not laid out
    // a character at a time.
    static double characterWidth(char32_t character, const Font& font);
    // Whether a typeface of that family name is installed (letter case ignored).
    static bool hasTypeface(const std::string& family);

    // Characters handed to the font engine to lay out since the program started, for tests that
    // check a long text is laid out only as far as it shows.
    static size_t charactersLaidOut();
    // Those the calling thread handed over (the run loop's own, while workers measure too).
    static size_t charactersLaidOutHere();
    // Characters whose width characterWidth read from the fonts' advances since the program
    // started.
    static size_t charactersAdvanced();
    // Characters whose width characterWidth found by shaping them alone (no layout) since the
    // program started.
    static size_t charactersShaped();
};

}  // namespace platform
