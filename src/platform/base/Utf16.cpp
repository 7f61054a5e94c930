/*
 * Converts between UTF-8 and UTF-16 and measures UTF-8 text in UTF-16 code units. Every UTF-8
 * reader goes through readUtf8, which yields one code point per call, or U+FFFD for a malformed
 * sequence while skipping only its first byte. Because of that, conversions, lengths, offsets and
 * prefixes all count bad bytes the same way. unitsOf then counts a code point above U+FFFF as a
 * surrogate pair of two units and every other as one.
 */
#include "platform/base/Utf16.h"

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Reads the code point at text[i] and moves i past it; a malformed sequence gives U+FFFD
// and skips only its first byte, so the bytes after it are read afresh.
char32_t readUtf8(std::string_view text, size_t& i)
{
    const auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // Leads 0x80 to 0xC1 are continuation bytes or could only start overlong two-byte forms, so
    // they get length 0; leads above 0xF4 could only start values past U+10FFFF.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    // Keeps the payload bits of the lead: 0x7F >> 2 is 0x1F for a two-byte lead. For "é", C3 A9,
    // 0xC3 & 0x1F is 0x03, and then (0x03 << 6) | 0x29 gives U+00E9.
    char32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if (!isContinuation(byte(i + k))) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, below the 0x800 a three-byte form needs, so it is replaced.
    if (c < kSmallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++i;
        return kReplacement;
    }
    i += length;
    return c;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

void appendUtf8AsUtf16(std::u16string& out, std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        char32_t c = readUtf8(text, i);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 becomes 0xF600 here, giving high unit 0xD800 + 0x3D = 0xD83D and low unit
            // 0xDC00 + 0x200 = 0xDE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
}

void appendUtf16AsUtf8(std::string& out, std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Only a high surrogate directly followed by a low one pairs up: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600. Any other surrogate unit becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
}

namespace {
size_t unitsOf(char32_t c) { return c >= 0x10000 ? 2 : 1; }
}  // namespace

size_t utf16Length(std::string_view text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();) units += unitsOf(readUtf8(text, i));
    return units;
}

size_t utf16ToByteOffset(std::string_view text, size_t position)
{
    size_t units = 0, i = 0;
    while (i < text.size() && units < position) units += unitsOf(readUtf8(text, i));
    return i;
}

std::string utf16Prefix(std::string_view text, size_t units)
{
    size_t count = 0, i = 0;
    while (i < text.size()) {
        size_t at = i;
        size_t next = unitsOf(readUtf8(text, i));
        // A character that would pass the limit is left out whole: "a😀b" with 2 units gives "a",
        // since 1 + 2 exceeds 2.
        if (count + next > units) return std::string(text.substr(0, at));
        count += next;
    }
    return std::string(text);
}

std::vector<char32_t> codePoints(std::string_view text)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) out.push_back(readUtf8(text, i));
    return out;
}

std::string toUtf8(char32_t codePoint)
{
    std::string out;
    appendUtf8(out, codePoint);
    return out;
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Each UTF-8 byte yields at most one UTF-16 unit, so the byte count is always enough room.
    out.reserve(text.size());
    appendUtf8AsUtf16(out, text);
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    // A single unit writes at most three bytes and a pair of two units writes four, so three bytes
    // per unit is enough.
    out.reserve(text.size() * 3);
    appendUtf16AsUtf8(out, text);
    return out;
}

}  // namespace platform
