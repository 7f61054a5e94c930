/*
 * Tests conversion between UTF-8 and UTF-16 in both directions, how malformed input becomes
 * replacement characters, and how UTF-16 unit counts map to UTF-8 byte offsets and prefixes.
 */
#include "platform/base/Utf16.h"

#include <gtest/gtest.h>

using platform::utf16ToUtf8;
using platform::utf8ToUtf16;

TEST(Utf16, ConvertsBothWays)
{
    struct Case {
        const char* utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"é张三", u"\u00E9\u5F20\u4E09"},
        {"😀", u"\xD83D\xDE00"},
        {"\xEF\xBF\xBF", u"\xFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(Utf16, MalformedTextReadsAsReplacementCharacters)
{
    struct Case {
        const char* utf8;
        std::u16string utf16;
    };
    // Each byte that cannot start or finish a valid sequence gives its own replacement character:
    // the two-byte cut-short sequence gives two, and the four-byte value past U+10FFFF gives four.
    const Case cases[] = {
        {"a\xFF" "b", u"a\xFFFD" u"b"},
        {"\xE5\xBC", u"\xFFFD\xFFFD"},           // cut short
        {"\xC0\xAF", u"\xFFFD\xFFFD"},           // overlong
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"}, // a surrogate
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // past U+10FFFF
        {"\xE5" "a", u"\xFFFD" u"a"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);

    // A lone surrogate, either half of a pair, becomes one replacement character.
    EXPECT_EQ(utf16ToUtf8(u"\xD83D" u"a"), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(utf16ToUtf8(u"\xDE00"), "\xEF\xBF\xBD");
}

TEST(Utf16, PositionsCountUtf16UnitsAndNeverSplitACharacter)
{
    // "a", "中" (3 bytes, 1 unit), an emoji (4 bytes, 2 units), "b".
    const std::string text = "a\xE4\xB8\xAD\xF0\x9F\x98\x80" "b";
    EXPECT_EQ(platform::utf16Length(text), 5u);
    struct Case {
        size_t units;
        size_t byteOffset;
        std::string prefix;
    };
    // Byte offsets are 0 for "a", 1 to 3 for the three-byte character, 4 to 7 for the emoji and 8
    // for "b". Three units end inside the emoji, so the offset rounds up to 8 while the prefix
    // stops at byte 4. A count past the end, such as 9, clamps to the whole text.
    const Case cases[] = {
        {0, 0, ""},
        {1, 1, "a"},
        {2, 4, "a\xE4\xB8\xAD"},
        {3, 8, "a\xE4\xB8\xAD"},   // inside the emoji: the offset rounds up, the prefix leaves it out
        {4, 8, "a\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {9, 9, text},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::utf16ToByteOffset(text, c.units), c.byteOffset) << c.units;
        EXPECT_EQ(platform::utf16Prefix(text, c.units), c.prefix) << c.units;
    }
    EXPECT_EQ(platform::codePoints(text), (std::vector<char32_t>{U'a', U'中', U'\U0001F600', U'b'}));
    EXPECT_EQ(platform::toUtf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
}
