/*
 * Checks that bytes form well-formed UTF-8 and turns %XX escapes back into bytes; decode builds
 * every byte first and only then runs isUtf8 on the result, so escapes that spell a broken
 * sequence make the whole text fail.
 */
#include "core/PercentEscapes.h"

namespace {

// -1 marks a character that is not a hex digit, which decode takes as a bad escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool PercentEscapes::isUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        char32_t point = 0;
        if ((lead & 0xE0) == 0xC0)
            length = 2, point = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, point = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, point = lead & 0x07;
        else
            return false;
        // A sequence cut short by the end of the text fails instead of being read past the end.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by sequence length: C0 80 yields 0, below 0x80 for two bytes, so overlong forms
        // fail, as do surrogates and values above 0x10FFFF.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

std::optional<std::string> PercentEscapes::decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            // A '%' with fewer than two hex digits after it, such as a trailing "%4", fails the
            // whole text.
            if (high < 0 || low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        out += c;
    }
    if (!isUtf8(out)) return std::nullopt;
    return out;
}
