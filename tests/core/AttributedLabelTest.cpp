/*
 * Checks AttributedLabel by drawing it into a recording painter and reading back its text
 * commands: colour, font and underline ranges over the text, what a new text resets, ranges
 * counted in UTF-16 units, wrapping and clipping to the frame, alignment, and painting over a real
 * backdrop. The helpers turn each recorded text command into one string of text, colour and font,
 * so expected stretches can be built with the painter's own formatting and compared as vectors.
 */
#include "core/AttributedLabel.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/RecordingPainter.h"
#include "platform/ui/Responder.h"
#include "platform/gfx/TextMeasurer.h"

#include <gtest/gtest.h>

using platform::Color;
using platform::Font;
using platform::RecordingPainter;

namespace {

const Color kRed = Color::rgb(255, 0, 0);
const Color kBlue = Color::rgb(0, 0, 255);

// One "text colour font" entry per drawn stretch: `"abcd" #000000FF system 12`.
std::vector<std::string> drawnStretches(AttributedLabel& label, std::vector<std::string>* rects = nullptr)
{
    RecordingPainter painter;
    label.draw(painter, label.bounds());
    std::vector<std::string> stretches;
    for (const std::string& line : painter.lines()) {
        if (line.rfind("text ", 0) != 0) continue;
        size_t fontAt = line.find(" font="), colorAt = line.find(" color="), rectAt = line.find(" rect="),
               alignAt = line.find(" align=");
        stretches.push_back(line.substr(5, fontAt - 5) + " " + line.substr(colorAt + 7, rectAt - colorAt - 7) + " " +
                            line.substr(fontAt + 6, colorAt - fontAt - 6));
        if (rects) rects->push_back(line.substr(rectAt + 6, alignAt - rectAt - 6));
    }
    return stretches;
}

std::string stretch(const std::string& text, Color color = Color::black(), Font font = Font::system(12))
{
    // The painter's describe formats both values, so expectations match drawn lines exactly; the
    // defaults, black and system 12, are what unstyled text draws in.
    return "\"" + text + "\" " + RecordingPainter::describe(color) + " " + RecordingPainter::describe(font);
}

int strokes(AttributedLabel& label)
{
    RecordingPainter painter;
    label.draw(painter, label.bounds());
    int count = 0;
    // Each stroke command is one underline line under one drawn stretch.
    for (const std::string& line : painter.lines()) count += line.rfind("stroke ", 0) == 0;
    return count;
}

}  // namespace

class AttributedLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 300 by 100 holds "abcde" on a single line.
        label = platform::make<AttributedLabel>(platform::Rect{0, 0, 300, 100});
        label->setText("abcde");
    }
    std::shared_ptr<AttributedLabel> label;
};

TEST_F(AttributedLabelTest, OnlyRangesWithinTheTextTakeEffect)
{
    struct Case {
        long location, length;
        std::vector<std::string> drawn;
    };
    // A range counts only if it lies wholly inside the five units: past the end (5,1 or 3,3),
    // empty (5,0), or negative in location or length, and nothing changes.
    const Case cases[] = {
        {4, 1, {stretch("abcd"), stretch("e", kRed)}},
        {0, 5, {stretch("abcde", kRed)}},
        {1, 2, {stretch("a"), stretch("bc", kRed), stretch("de")}},
        {5, 1, {stretch("abcde")}},
        {5, 0, {stretch("abcde")}},
        {3, 3, {stretch("abcde")}},
        {-1, 2, {stretch("abcde")}},
        {2, -1, {stretch("abcde")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.location) + "," + std::to_string(c.length));
        // The text is set again for each case to drop the previous case's colour.
        label->setText("abcde");
        label->setColor(kRed, c.location, c.length);
        EXPECT_EQ(drawnStretches(*label), c.drawn);
    }
}

TEST_F(AttributedLabelTest, FontsDrawAtTwiceTheirSizeAndUnstyledTextInTheEngineDefault)
{
    // The label's own font (17) and colour (blue) do not show: unstyled text draws black at system
    // 12, and the 14-point range draws at 28.
    label->setFont(Font::system(17));
    label->setTextColor(kBlue);
    label->setFont(Font::boldSystem(14), 0, 2);
    EXPECT_EQ(drawnStretches(*label), (std::vector<std::string>{stretch("ab", Color::black(), Font::boldSystem(28)),
                                                                 stretch("cde")}));
}

TEST_F(AttributedLabelTest, LaterRangesOverrideEarlierOnesWhereTheyOverlap)
{
    // Blue (2,2) overrides red on "c" and "d"; font 10 on (3,2) draws at 20 for "d" and "e", and
    // "e" keeps the default black.
    label->setColor(kRed, 0, 4);
    label->setColor(kBlue, 2, 2);
    label->setFont(Font::system(10), 3, 2);
    EXPECT_EQ(drawnStretches(*label), (std::vector<std::string>{stretch("ab", kRed), stretch("c", kBlue),
                                                                 stretch("d", kBlue, Font::system(20)),
                                                                 stretch("e", Color::black(), Font::system(20))}));
}

TEST_F(AttributedLabelTest, ANewTextDropsEveryAttribute)
{
    label->setColor(kRed, 0, 2);
    label->setFont(Font::system(14), 1, 2);
    label->setStyle(1, 0, 5);
    ASSERT_EQ(strokes(*label), 4);   // one under each stretch: "a", "b", "c", "de"
    label->setText("xyz");
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(drawnStretches(*label), std::vector<std::string>{stretch("xyz")});
    EXPECT_EQ(strokes(*label), 0);

    // No text leaves no attributed string and an empty text; a colour set afterwards draws
    // nothing.
    label->setText(std::nullopt);
    EXPECT_EQ(label->attString(), nullptr);
    EXPECT_EQ(label->text(), "");
    label->setColor(kRed, 0, 0);
    EXPECT_TRUE(drawnStretches(*label).empty());
}

TEST_F(AttributedLabelTest, UnderlineCodesDrawOneTwoOrThickLines)
{
    struct Case {
        int style;
        int lines;
    };
    // Code 0 draws no line, 1 and 2 one each, and 9 two; the code is stored as given inside the
    // range (index 2) and is 0 outside it (index 4).
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{9, 2}}) {
        SCOPED_TRACE(c.style);
        label->setText("abcde");
        label->setStyle(c.style, 1, 3);
        EXPECT_EQ(strokes(*label), c.lines);
        EXPECT_EQ(label->attString()->attributesAt(2).underlineStyle, c.style);
        EXPECT_EQ(label->attString()->attributesAt(4).underlineStyle, 0);
    }
}

TEST_F(AttributedLabelTest, RangesCountUtf16Units)
{
    label->setText("中文😀x");
    // Two CJK characters are one unit each, the emoji a surrogate pair of two, and "x" one: five
    // in all, so (2,2) covers just the emoji.
    EXPECT_EQ(label->attString()->length(), 5u);
    label->setColor(kRed, 2, 2);
    label->setColor(kBlue, 4, 1);
    label->setColor(kBlue, 4, 2);   // runs past the end: ignored
    EXPECT_EQ(drawnStretches(*label),
              (std::vector<std::string>{stretch("中文"), stretch("😀", kRed), stretch("x", kBlue)}));
}

TEST_F(AttributedLabelTest, TextStartsThreePointsDownWrapsAtTheWidthAndStopsAtTheBottom)
{
    std::vector<std::string> rects;
    drawnStretches(*label, &rects);
    ASSERT_EQ(rects.size(), 1u);
    // The first line starts at x 0, three points down.
    EXPECT_EQ(rects[0].substr(0, 4), "0,3,");

    // A word and its space fit, the next word's first letter does not.
    double width = platform::TextMeasurer::lineWidth("aaaa b", Font::system(12)) - 0.5;
    label->setFrame({0, 0, width, 200});
    label->setText("aaaa bbbb cccc dddd");
    rects.clear();
    EXPECT_EQ(drawnStretches(*label, &rects),
              (std::vector<std::string>{stretch("aaaa "), stretch("bbbb "), stretch("cccc "), stretch("dddd")}));
    ASSERT_EQ(rects.size(), 4u);
    // A wrapped line starts again at the left edge.
    EXPECT_EQ(rects[1].substr(0, 2), "0,");

    // A 20-point height holds only the first line; the rest is not drawn.
    label->setFrame({0, 0, width, 20});
    EXPECT_EQ(drawnStretches(*label), std::vector<std::string>{stretch("aaaa ")});
}

// On the window's kind of surface the label leaves what lies beneath it and draws its text
// once, in the attributed colours only: a green backdrop shows all around red text, and the
// label's own (blue) text colour appears nowhere.
TEST_F(AttributedLabelTest, DrawsOnceOverWhatLiesBeneath)
{
    const Color green = Color::rgb(0, 200, 0);
    auto backdrop = platform::make<platform::View>(platform::Rect{0, 0, 120, 40});
    backdrop->setBackgroundColor(green);
    label->setFrame({10, 5, 100, 30});
    label->setTextColor(kBlue);
    label->setText("WWWW");
    // The red range covers every letter, so the blue text colour has nowhere to show.
    label->setColor(kRed, 0, 4);
    backdrop->addSubview(label);
    platform::Snapshot picture({120, 40});
    platform::drawViewTree(*backdrop, picture.painter());
    int red = 0;
    for (double x = 0; x < 120; x += 0.5)
        for (double y = 0; y < 40; y += 0.5) {
            Color c = picture.pixelAt({x, y});
            // No bluish pixel anywhere, at half-point steps, and at least one red one.
            EXPECT_FALSE(c.b > 100 && c.r < 100 && c.g < 100) << x << "," << y;
            red += c.r > 200 && c.g < 60 && c.b < 60;
        }
    EXPECT_GT(red, 0);
    // Points inside the label's frame but off its glyphs still show the green backdrop, so the
    // label fills no background there.
    for (platform::Point p : {platform::Point{11, 6}, platform::Point{109, 34}, platform::Point{60, 33}})
        EXPECT_EQ(picture.pixelAt(p), green) << p.x << "," << p.y;
}

// Each line lies where the label's alignment puts it: at the left, centred or at the right of
// the label's width.
TEST_F(AttributedLabelTest, LinesFollowTheLabelsAlignment)
{
    const double textWidth = platform::TextMeasurer::lineWidth("abcde", Font::system(12));
    struct Case {
        platform::TextAlignment alignment;
        double x;
    };
    // For a 300-point label and text width w, the line starts at 0, at (300 − w) / 2, or at 300 −
    // w.
    for (Case c : {Case{platform::TextAlignment::Left, 0}, Case{platform::TextAlignment::Center, (300 - textWidth) / 2},
                   Case{platform::TextAlignment::Right, 300 - textWidth}}) {
        label->setTextAlignment(c.alignment);
        std::vector<std::string> rects;
        drawnStretches(*label, &rects);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_NEAR(std::stod(rects[0].substr(0, rects[0].find(','))), c.x, 0.5);   // kerning apart
    }
}
