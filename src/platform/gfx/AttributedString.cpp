/*
 * Stores a UTF-8 text with one TextAttributes per UTF-16 unit. Each setter overwrites the
 * attributes of a range of units after clipping it to the text. stretches walks the code points
 * and regroups the text into runs of equal attributes.
 */
#include "platform/gfx/AttributedString.h"

#include "platform/base/Utf16.h"

#include <algorithm>

namespace platform {

// Every unit starts with default attributes: no colour, no font, underline 0.
AttributedString::AttributedString(std::string text) : text_(std::move(text)), units_(utf16Length(text_)) {}

template <class F>
void AttributedString::apply(size_t location, size_t length, F change)
{
    // Clipping this way never overflows, even with a huge length. For 5 units, location 3 and
    // length 10 gives end 5; a location past the end gives an empty loop.
    size_t end = location + std::min(length, units_.size() - std::min(location, units_.size()));
    for (size_t i = location; i < end; ++i) change(units_[i]);
}

void AttributedString::setColor(size_t location, size_t length, Color color)
{
    apply(location, length, [&](TextAttributes& a) { a.color = color; });
}

void AttributedString::setFont(size_t location, size_t length, Font font)
{
    apply(location, length, [&](TextAttributes& a) { a.font = font; });
}

void AttributedString::setUnderlineStyle(size_t location, size_t length, int style)
{
    apply(location, length, [&](TextAttributes& a) { a.underlineStyle = style; });
}

TextAttributes AttributedString::attributesAt(size_t position) const
{
    return position < units_.size() ? units_[position] : TextAttributes();
}

std::vector<AttributedString::Stretch> AttributedString::stretches() const
{
    std::vector<Stretch> out;
    size_t unit = 0;
    for (char32_t cp : codePoints(text_)) {
        const TextAttributes& attributes = units_[std::min(unit, units_.size() - 1)];
        if (out.empty() || !(out.back().attributes == attributes)) out.push_back({"", attributes});
        out.back().text += toUtf8(cp);
        // A code point from 0x10000 up takes two UTF-16 units, so `unit` stays on its first one.
        // That first unit's attributes stand for the pair.
        unit += cp >= 0x10000 ? 2 : 1;
    }
    return out;
}

}  // namespace platform
