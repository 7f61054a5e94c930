#pragma once

#include "platform/gfx/Geometry.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// The width of each character at one font, as the character alone measures, found again by its
// code point: the table is kept in pages of 256 code points made as they are first used, and a
// character's width comes from the font's advances (TextMeasurer::characterWidth), so a text of
// any number of distinct characters costs a walk over it. Its size is bounded by the code space
// (at most 4,352 pages of 2 KB). For the loop's thread only.
class GlyphWidthTable {
public:
    explicit GlyphWidthTable(platform::Font font);
    // The program's one table for a font, shared by every view that measures characters at it.
    static GlyphWidthTable& forFont(const platform::Font& font);

    // One UTF-8 sequence, as sequenceLength() cuts it; a broken one (overlong, a surrogate, stray
    // bytes) measures as the replacement marks it is drawn with, one a byte.
    double width(std::string_view glyph);
    double width(char32_t character);

    // The length of the UTF-8 sequence at the start of a non-empty text; a broken sequence counts
    // as one byte, so hostile texts still advance.
    static size_t sequenceLength(std::string_view text);

    // Widths asked of the font engine by every table since the program started.
    static size_t measured();
    // Bytes the table's pages hold.
    size_t bytes() const;

private:
    using Page = std::array<double, 256>;
    platform::Font font_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::array<double, 5> broken_{-1, -1, -1, -1, -1};
};
