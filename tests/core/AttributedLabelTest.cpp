#include "core/AttributedLabel.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/RecordingPainter.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextMeasurer.h"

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
    return "\"" + text + "\" " + RecordingPainter::describe(color) + " " + RecordingPainter::describe(font);
}

int strokes(AttributedLabel& label)
{
    RecordingPainter painter;
    label.draw(painter, label.bounds());
    int count = 0;
    for (const std::string& line : painter.lines()) count += line.rfind("stroke ", 0) == 0;
    return count;
}

}  // namespace

class AttributedLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        label->setText("abcde");
        label->setColor(kRed, c.location, c.length);
        EXPECT_EQ(drawnStretches(*label), c.drawn);
    }
}

TEST_F(AttributedLabelTest, FontsDrawAtTwiceTheirSizeAndUnstyledTextInTheEngineDefault)
{
    label->setFont(Font::system(17));
    label->setTextColor(kBlue);
    label->setFont(Font::boldSystem(14), 0, 2);
    EXPECT_EQ(drawnStretches(*label), (std::vector<std::string>{stretch("ab", Color::black(), Font::boldSystem(28)),
                                                                 stretch("cde")}));
}

TEST_F(AttributedLabelTest, LaterRangesOverrideEarlierOnesWhereTheyOverlap)
{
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
    EXPECT_EQ(rects[0].substr(0, 4), "0,3,");

    // A word and its space fit, the next word's first letter does not.
    double width = platform::TextMeasurer::lineWidth("aaaa b", Font::system(12)) - 0.5;
    label->setFrame({0, 0, width, 200});
    label->setText("aaaa bbbb cccc dddd");
    rects.clear();
    EXPECT_EQ(drawnStretches(*label, &rects),
              (std::vector<std::string>{stretch("aaaa "), stretch("bbbb "), stretch("cccc "), stretch("dddd")}));
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[1].substr(0, 2), "0,");

    label->setFrame({0, 0, width, 20});
    EXPECT_EQ(drawnStretches(*label), std::vector<std::string>{stretch("aaaa ")});
}
