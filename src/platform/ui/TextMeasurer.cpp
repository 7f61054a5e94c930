/*
 * Measures text through fontengine::layLines, and also keeps a process-wide cache of single-glyph
 * widths keyed by font and glyph. lineWidth, textSize, lineHeight and lineCount each choose a size
 * limit, call measure, and read one field of the resulting TextMetrics. glyphWidth reaches the
 * engine through lineWidth only on a cache miss. clearCaches empties the glyph cache and then
 * tells the font engine to forget its results.
 */
#include "platform/ui/TextMeasurer.h"

#include <mutex>
#include <unordered_map>
#include "platform/ui/FontEngine.h"

namespace platform {

double TextMeasurer::lineWidth(const std::string& text, const Font& font)
{
    // No width or height limit is passed, so this is the width of the text laid out without a box
    // to fit.
    return measure(text, font, {kNoLimit, kNoLimit}).size.width;
}

namespace {

// Widths measured by glyphWidth; every access to the map is made under the mutex.
struct GlyphWidths {
    std::mutex mutex;
    std::unordered_map<std::string, double> widths;
};

GlyphWidths& glyphWidths()
{
    static GlyphWidths* cache = new GlyphWidths();   // lives for the process
    return *cache;
}

}  // namespace

double TextMeasurer::glyphWidth(const std::string& glyph, const Font& font)
{
    // The key joins family, size, the bold and italic flags and the glyph, with a separator
    // character between parts, so fonts that differ in any of these get separate entries.
    std::string key = font.family + '\x1f' + std::to_string(font.size) + (font.bold ? "b" : "") +
                      (font.italic ? "i" : "") + '\x1f' + glyph;
    GlyphWidths& cache = glyphWidths();
    {
        std::lock_guard lock(cache.mutex);
        if (auto found = cache.widths.find(key); found != cache.widths.end()) return found->second;
    }
    // Measured outside the lock, so a slow layout does not block other lookups; two callers may
    // then measure the same key, and emplace keeps whichever entry went in first.
    double width = lineWidth(glyph, font);
    std::lock_guard lock(cache.mutex);
    cache.widths.emplace(std::move(key), width);
    return width;
}

void TextMeasurer::clearCaches()
{
    {
        GlyphWidths& cache = glyphWidths();
        std::lock_guard lock(cache.mutex);
        cache.widths.clear();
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
    // The line count is the number of lines the engine laid out within maxSize and maxLines.
    return {{laid->width, laid->height}, static_cast<int>(laid->lines.size())};
}

bool TextMeasurer::hasTypeface(const std::string& family)
{
    // An empty family answers false without asking the font engine.
    return !family.empty() && fontengine::hasTypeface(family);
}

size_t TextMeasurer::charactersLaidOut() { return fontengine::charactersLaidOut(); }

}  // namespace platform
