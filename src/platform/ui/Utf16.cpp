/*
 * Converts between UTF-8 bytes and UTF-16 code-unit counts, as used for text positions. Each
 * function walks the bytes with decode, which reads one code point and advances the index. Code
 * points at or above 0x10000 count as two units. A malformed or truncated sequence yields U+FFFD
 * and advances one byte, so every walk terminates.
 */
#include "platform/ui/Utf16.h"

namespace platform {

namespace {
// Decodes one code point at text[i], advancing i.
char32_t decode(std::string_view text, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    // The lead byte's high bits give the continuation count: 0 for ASCII, 1 to 3 for multi-byte
    // leads, and -1 for a stray continuation or invalid lead.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // For extra 0 the added 1 makes this test always false. Otherwise it catches a sequence cut
    // off by the end of the text.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return c < 0x80 ? c : 0xFFFD;
    }
    // Example: bytes C3 A9 give extra 1 and mask 0x1F, so cp becomes 0x03. The loop then makes
    // (0x03 << 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        unsigned char next = byte(i + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

size_t unitsOf(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }
}  // namespace

size_t utf16Length(std::string_view text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();) units += unitsOf(decode(text, i));
    return units;
}

size_t utf16ToByteOffset(std::string_view text, size_t position)
{
    size_t units = 0, i = 0;
    while (i < text.size() && units < position) units += unitsOf(decode(text, i));
    return i;
}

std::string utf16Prefix(std::string_view text, size_t units)
{
    size_t count = 0, i = 0;
    while (i < text.size()) {
        size_t at = i;
        char32_t cp = decode(text, i);
        // Never splits a pair: asking for 1 unit of a 4-byte emoji returns an empty string.
        if (count + unitsOf(cp) > units) return std::string(text.substr(0, at));
        count += unitsOf(cp);
    }
    return std::string(text);
}

std::vector<char32_t> codePoints(std::string_view text)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) out.push_back(decode(text, i));
    return out;
}

std::string toUtf8(char32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

}  // namespace platform
