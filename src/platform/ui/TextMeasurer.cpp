#include "platform/ui/TextMeasurer.h"
#include "platform/ui/FontEngine.h"

namespace platform {

double TextMeasurer::lineWidth(const std::string& text, const Font& font)
{
    return measure(text, font, {kNoLimit, kNoLimit}).size.width;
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
    return {{laid->width, laid->height}, static_cast<int>(laid->lines.size())};
}

bool TextMeasurer::hasTypeface(const std::string& family)
{
    return !family.empty() && fontengine::hasTypeface(family);
}

size_t TextMeasurer::charactersLaidOut() { return fontengine::charactersLaidOut(); }

}  // namespace platform
