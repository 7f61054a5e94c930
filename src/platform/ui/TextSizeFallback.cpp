/*
 * Estimates text size by giving each code point a fixed advance. A new line starts at each line
 * break, or where the next advance would pass maxWidth.
 */
#include "platform/ui/TextSizeFallback.h"

#include "platform/ui/Utf16.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
bool isWide(char32_t cp) { return cp >= 0x1100 && !(cp >= 0x2000 && cp < 0x2E80); }
}  // namespace

double fallbackLineHeight(const Font& font) { return std::ceil(font.size * 1.2); }

Size fallbackTextSize(std::string_view text, const Font& font, double maxWidth)
{
    if (text.empty()) return {0, 0};
    double widest = 0, line = 0;
    int lines = 1;
    for (char32_t cp : codePoints(text)) {
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        double advance = isWide(cp) ? font.size : font.size / 2;
        // line > 0 keeps at least one character on every line; at size 14 and maxWidth 20, "ab中"
        // lays out "ab" (14), then 中 on a second line.
        if (maxWidth > 0 && line > 0 && line + advance > maxWidth) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        }
        line += advance;
    }
    widest = std::max(widest, line);
    return {std::ceil(widest), lines * fallbackLineHeight(font)};
}

}  // namespace platform
