/*
 * Checks BlankText::trimmed and isBlank on a table: ASCII spaces, tabs, ideographic, no-break and
 * em spaces are stripped from both ends, while inner spaces and line breaks stay, and a text is
 * blank exactly when its trimmed form is empty.
 */
#include "core/BlankText.h"

#include <gtest/gtest.h>

TEST(BlankTextTest, SpacesOfEveryWidthAndTabsGoLineBreaksStay)
{
    struct Case {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {" \t ", ""},
        {"\u3000", ""},
        {" \u3000\t\u00A0\u2003", ""},
        {"\n", "\n"},
        {" \n ", "\n"},
        {" 王 ", "王"},
        {"\u3000好\u3000评\u3000", "好\u3000评"},
        {"a b", "a b"},
        {"\u4E00", "\u4E00"},   // a character whose bytes start like no space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlankText::trimmed(c.text), c.trimmed) << c.text;
        EXPECT_EQ(BlankText::isBlank(c.text), std::string(c.trimmed).empty()) << c.text;
    }
}
