/*
 * Caches character widths per font so that measuring a text asks the font engine once for each
 * distinct character. forFont keeps one table per family, size, bold and italic. width(glyph)
 * decodes one UTF-8 sequence and passes a valid one to width(char32_t), which looks it up in a
 * page of 256 slots made on first use, where -1 marks a slot not yet measured. Broken sequences
 * are cached by their byte length instead. Every engine call adds to one counter shared by all
 * tables.
 */
#include "core/GlyphWidthTable.h"

#include "platform/gfx/TextMeasurer.h"

#include <map>
#include <string>
#include <tuple>

using namespace platform;

namespace {

constexpr char32_t kCodeSpace = 0x110000;
constexpr size_t kPageSize = 256;

// Counts calls into TextMeasurer across all tables; only cache misses add to it.
size_t measuredWidths = 0;

// The scalar value a sequence of sequenceLength() spells in its shortest form; false for
// overlong forms, surrogates, values past the code space and stray bytes.
bool scalarValue(std::string_view glyph, char32_t& character)
{
    auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(glyph[i])); };
    switch (glyph.size()) {
    case 1:
        character = byte(0);
        return character < 0x80;
    case 2:
        character = (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
        return character >= 0x80;
    case 3:
        character = (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
        return character >= 0x800 && (character < 0xD800 || character > 0xDFFF);
    case 4:
        character = (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
        return character >= 0x10000 && character < kCodeSpace;
    default:
        return false;
    }
}

}  // namespace

// One empty slot per page is made up front, 4,352 for the whole code space, so a lookup only
// indexes the vector.
GlyphWidthTable::GlyphWidthTable(Font font) : font_(std::move(font)), pages_(kCodeSpace / kPageSize) {}

GlyphWidthTable& GlyphWidthTable::forFont(const Font& font)
{
    static std::map<std::tuple<std::string, double, bool, bool>, std::unique_ptr<GlyphWidthTable>> tables;
    // Fonts equal in all four fields share a table; a font that differs only in size, such as 14
    // against 14.5, gets its own.
    std::unique_ptr<GlyphWidthTable>& table = tables[std::make_tuple(font.family, font.size, font.bold, font.italic)];
    if (!table) table = std::make_unique<GlyphWidthTable>(font);
    return *table;
}

size_t GlyphWidthTable::sequenceLength(std::string_view text)
{
    auto lead = static_cast<unsigned char>(text[0]);
    // Example: lead byte 0xE4 gives 3, while a lone continuation byte such as 0x80 falls through
    // to 1.
    size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (n > text.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return n;
}

double GlyphWidthTable::width(std::string_view glyph)
{
    char32_t character = 0;
    if (scalarValue(glyph, character)) return width(character);
    // Drawn as one replacement mark a byte, so its width depends on its length alone.
    double& w = broken_[std::min(glyph.size(), broken_.size() - 1)];
    // -1 marks an unmeasured slot; the last slot also serves any glyph of 4 or more bytes.
    if (w < 0) {
        ++measuredWidths;
        w = TextMeasurer::glyphWidth(std::string(glyph), font_);
    }
    return w;
}

double GlyphWidthTable::width(char32_t character)
{
    // Values past the code space are measured as U+FFFD, the replacement character.
    if (character >= kCodeSpace) character = 0xFFFD;
    std::unique_ptr<Page>& page = pages_[character / kPageSize];
    if (!page) {
        page = std::make_unique<Page>();
        page->fill(-1);
    }
    double& w = (*page)[character % kPageSize];
    if (w < 0) {
        ++measuredWidths;
        w = TextMeasurer::characterWidth(character, font_);
    }
    return w;
}

size_t GlyphWidthTable::measured() { return measuredWidths; }

size_t GlyphWidthTable::bytes() const
{
    size_t n = pages_.capacity() * sizeof(pages_[0]);
    for (const auto& page : pages_)
        if (page) n += sizeof(Page);
    return n;
}
