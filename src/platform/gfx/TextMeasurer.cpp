/*
 * Answers every text-size question by laying the text out through the font engine and reading back
 * its lines: measure turns the engine's laid lines into TextMetrics, and lineWidth, textSize,
 * lineHeight and lineCount each take one field of it. Glyph widths sit in a process-wide table
 * behind its own mutex, and clearCaches empties that table together with the engine's remembered
 * results. The caret, word, typeface and counter calls hand straight to the engine.
 */
#include "platform/gfx/TextMeasurer.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>
#include "platform/gfx/FontEngine.h"

namespace platform {

double TextMeasurer::lineWidth(const std::string& text, const Font& font)
{
    return measure(text, font, {kNoLimit, kNoLimit}).size.width;
}

double TextMeasurer::lineWidth(const std::string& text, const Font& font, double most)
{
    // Only one line at width most is laid out. When nothing follows it, its width is the answer; a
    // keptBytes beyond text.size() (the text grew when made valid) cannot be cut out of text, so
    // the measured width stands.
    const TextMetrics first = measure(text, font, {most, kNoLimit}, 1);
    if (!first.more || first.keptBytes == 0 || first.keptBytes > text.size())
        return first.size.width;
    // The first line ended at a line break, not at the width.
    const std::string_view line(text.data(), first.keptBytes);
    // A first line with more after it ended either at a break character or by wrapping at most;
    // for "ab cd" with most narrower than the whole, the line is "ab " and the answer is most.
    const bool broken = line.ends_with('\n') || line.ends_with('\r') || line.ends_with("\u2028") || line.ends_with("\u2029");
    return broken ? first.size.width : most;
}

namespace {

// Glyph widths by font, then by glyph: a screen uses a few fonts and measures thousands of
// glyphs, so finding one costs a font comparison or two and a hash of the glyph alone.
struct GlyphWidths {
    std::mutex mutex;
    std::vector<std::pair<Font, std::unordered_map<std::string, double>>> fonts;

    // A linear scan, as a screen uses few fonts. The reference is used only while the mutex is
    // held, since a later emplace_back may move the maps.
    std::unordered_map<std::string, double>& widthsOf(const Font& font)
    {
        for (auto& [kept, widths] : fonts)
            if (kept == font) return widths;
        return fonts.emplace_back(font, std::unordered_map<std::string, double>{}).second;
    }
};

GlyphWidths& glyphWidths()
{
    // Never deleted, so calls made while static objects are being destroyed still find it.
    static GlyphWidths* cache = new GlyphWidths();   // lives for the process
    return *cache;
}

}  // namespace

double TextMeasurer::glyphWidth(const std::string& glyph, const Font& font)
{
    GlyphWidths& cache = glyphWidths();
    {
        std::lock_guard lock(cache.mutex);
        auto& widths = cache.widthsOf(font);
        if (auto found = widths.find(glyph); found != widths.end()) return found->second;
    }
    // Measured with the lock released so other threads' lookups do not wait on layout; two threads
    // may measure one glyph, and emplace then keeps the first width.
    const double width = lineWidth(glyph, font);
    std::lock_guard lock(cache.mutex);
    cache.widthsOf(font).emplace(glyph, width);
    return width;
}

void TextMeasurer::clearCaches()
{
    {
        GlyphWidths& cache = glyphWidths();
        std::lock_guard lock(cache.mutex);
        cache.fonts.clear();
    }
    fontengine::forgetResults();
}

Size TextMeasurer::textSize(const std::string& text, const Font& font, Size maxSize, int maxLines)
{
    return measure(text, font, maxSize, maxLines).size;
}

double TextMeasurer::lineHeight(const Font& font)
{
    // An ideograph: the system face's line box, the one Chinese text is laid out in.
    return measure("中", font, {kNoLimit, kNoLimit}).size.height;
}

int TextMeasurer::lineCount(const std::string& text, const Font& font, double width)
{
    return measure(text, font, {width, kNoLimit}).lineCount;
}

TextMetrics TextMeasurer::measure(const std::string& text, const Font& font, Size maxSize, int maxLines)
{
    const auto laid = fontengine::layLines(text, font, maxSize, maxLines);
    // keptBytes is the engine's next offset, where the kept lines stop.
    return {{laid->width, laid->height}, static_cast<int>(laid->lines.size()), laid->next, laid->more};
}

Rect TextMeasurer::insertionPoint(const std::string& text, const Font& font, double width, size_t index)
{
    return fontengine::insertionPoint(text, font, width, index);
}

size_t TextMeasurer::insertionIndexAt(const std::string& text, const Font& font, double width, Point point)
{
    return fontengine::insertionIndexAt(text, font, width, point);
}

bool TextMeasurer::hasTypeface(const std::string& family)
{
    // An empty family counts as not installed without asking the engine.
    return !family.empty() && fontengine::hasTypeface(family);
}

std::vector<size_t> TextMeasurer::caretStops(std::string_view text) { return fontengine::caretStops(text); }

std::pair<size_t, size_t> TextMeasurer::wordAround(std::string_view text, size_t index)
{
    return fontengine::wordAround(text, index);
}

size_t TextMeasurer::charactersLaidOut() { return fontengine::charactersLaidOut(); }

size_t TextMeasurer::charactersLaidOutHere() { return fontengine::charactersLaidOutHere(); }

double TextMeasurer::characterWidth(char32_t character, const Font& font)
{
    return fontengine::characterWidth(character, font);
}

size_t TextMeasurer::charactersAdvanced() { return fontengine::charactersAdvanced(); }

size_t TextMeasurer::charactersShaped() { return fontengine::charactersShaped(); }

}  // namespace platform
