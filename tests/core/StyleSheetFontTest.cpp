/*
 * Tests StyleSheetFont::parseFont, which turns a style dictionary into a Font and removes the font
 * keys it read, and install, after which TemplateStyle::readFont answers through it. Every case
 * goes through check, which parses a deep copy and compares the result. If the typeface is
 * installed, the fixed family is used at the style's size. If it is not, a system font carries the
 * weight and style. A non-empty "font" shorthand overrides both.
 */
#include "core/shell/StyleSheetFont.h"

#include "platform/ui/TemplateStyle.h"
#include "platform/gfx/TextMeasurer.h"

#include <gtest/gtest.h>

using platform::Font;
using platform::Value;

namespace {

// Builds the dictionary a style sheet rule holds, e.g. style({{"font-size", "14"}}).
Value style(std::initializer_list<std::pair<std::string, Value>> keys) { return Value::dict(keys); }

void check(const Value& s, bool installed, const Font& expected)
{
    // parseFont removes keys from its argument, so it parses a copy. That keeps s whole for the
    // failure message and for deciding which keys must remain.
    Value copy = s.deepCopy();
    EXPECT_EQ(StyleSheetFont::parseFont(copy, installed), expected) << s.description() << " installed " << installed;
    EXPECT_FALSE(copy.has("font"));
    // A shorthand ends the reading: the other keys are not read, so they stay.
    bool shorthand = !s["font"].toText().empty();
    // Without a shorthand, every one of these keys is gone afterwards, whether or not it was read.
    // With {"font": "bold 14px", "font-size": "20"}, font-size stays.
    for (const char* key : {"font-size", "font-weight", "font-style"})
        EXPECT_EQ(copy.has(key), shorthand && s.has(key)) << key;
}

}  // namespace

TEST(StyleSheetFontTest, FixedTypefaceAtTheStylesSize)
{
    const Font fixed14 = Font::named(StyleSheetFont::kFamily, 14);
    check(style({{"font-size", "14"}}), true, fixed14);
    // With the typeface installed, a unit suffix is accepted and font-family is ignored.
    check(style({{"font-size", "14px"}, {"font-family", "Helvetica"}}), true, fixed14);
    check(style({{"font-size", "14"}, {"font-weight", "bold"}}), true, fixed14);
    check(style({}), true, Font::named(StyleSheetFont::kFamily, 12));
    // A size that is not a number, such as "large", falls back to 12, as an empty style does.
    check(style({{"font-size", "large"}}), true, Font::named(StyleSheetFont::kFamily, 12));
}

TEST(StyleSheetFontTest, SystemFontWhereTheTypefaceIsMissing)
{
    check(style({{"font-size", "14"}}), false, Font::system(14));
    check(style({}), false, Font::system(12));
    // The weight is matched without regard to case. With bold and italic together, the result is
    // the bold system font.
    check(style({{"font-size", "10"}, {"font-weight", "BOLD"}, {"font-style", "italic"}}), false, Font::boldSystem(10));
    check(style({{"font-style", "Italic"}}), false, Font::italicSystem(12));
    check(style({{"font-weight", "normal"}, {"font-family", "Helvetica"}}), false, Font::system(12));
}

TEST(StyleSheetFontTest, ShorthandWinsOverTheFixedTypeface)
{
    // The shorthand's 14 beats font-size 20 even with the typeface installed.
    check(style({{"font", "bold 14px"}, {"font-size", "20"}}), true, Font::boldSystem(14));
    check(style({{"font", "11"}}), false, Font::system(11));
    // An empty shorthand is no shorthand.
    check(style({{"font", ""}, {"font-size", "9"}}), false, Font::system(9));
}

TEST(StyleSheetFontTest, InstalledReaderAsksFontconfigForTheExactFamily)
{
    // A family, a weight and no size: the style sheets' own reader would keep the family and
    // the fallback's size, so its answer differs from this one's with or without the typeface.
    const Value s = style({{"font-family", "Helvetica"}, {"font-weight", "bold"}});
    const Font fallback = Font::system(30);
    // Clearing the reader gives TemplateStyle's own parsing as the baseline.
    platform::TemplateStyle::setFontReader(nullptr);
    Font own = platform::TemplateStyle::readFont(s.deepCopy(), fallback);
    StyleSheetFont::install();
    Font font = platform::TemplateStyle::readFont(s.deepCopy(), fallback);
    // Cleared again so later tests do not run through the installed reader.
    platform::TemplateStyle::setFontReader(nullptr);
    // The expected font depends on whether this machine has the typeface.
    bool installed = platform::TextMeasurer::hasTypeface(StyleSheetFont::kFamily);
    EXPECT_EQ(font, installed ? Font::named(StyleSheetFont::kFamily, 12) : Font::boldSystem(12));
    EXPECT_NE(font, own);
}
