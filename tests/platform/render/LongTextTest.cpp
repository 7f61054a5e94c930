// Long texts from servers (a school name of a million letters, a long chat): a label lays out
// only what it can show, cut as the whole text would be, and a text view lays its text out once
// per change and draws only the lines on screen. Counted in characters handed to the layout
// engine, not timed.
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Label.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextLayout.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/UiTestSupport.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace platform;

namespace {

enum class TextKind { Unbroken, Spaced, Chinese };

const char* name(TextKind kind)
{
    return kind == TextKind::Unbroken ? "unbroken" : kind == TextKind::Spaced ? "spaced" : "Chinese";
}

std::string longText(TextKind kind, size_t characters)
{
    static const std::vector<std::string> kHan = {"今", "天", "的", "课", "堂", "笔", "记", "，", "请", "复", "习", "。"};
    std::string text;
    text.reserve(kind == TextKind::Chinese ? 3 * characters : characters);
    for (size_t i = 0; i < characters; ++i) {
        if (kind == TextKind::Chinese)
            text += kHan[i % kHan.size()];
        else
            text += kind == TextKind::Spaced && i % 8 == 7 ? ' ' : static_cast<char>('a' + i * 7 % 26);
    }
    return text;
}

// A label that a line limit or its height cuts.
struct Shape {
    const char* name;
    Size size;
    int lines;
    int linesShown;  // of a text longer than it shows, at 17 points
};

const Shape kShapes[] = {
    {"one line", {320, 21}, 1, 1},
    {"three lines", {320, 80}, 3, 3},
    {"a fixed height", {320, 100}, 0, 4},
};

std::shared_ptr<Label> makeLabel(const Shape& shape, const std::string& text)
{
    auto label = std::make_shared<Label>(Rect{0, 0, shape.size.width, shape.size.height});
    label->setNumberOfLines(shape.lines);
    label->setText(text);
    return label;
}

// Characters handed to the layout engine while the call runs.
template <class Call>
size_t laidOutBy(Call&& call)
{
    const size_t before = TextMeasurer::charactersLaidOut();
    call();
    return TextMeasurer::charactersLaidOut() - before;
}

size_t measureAndDraw(Label& label)
{
    Snapshot picture(label.bounds().size());
    return laidOutBy([&] {
        label.textLayout();
        drawViewTree(label, picture.painter());
    });
}

// Points (every half point) whose pixels differ between two pictures of one size.
int differingPoints(const Snapshot& a, const Snapshot& b)
{
    int differing = 0;
    for (double y = 0.25; y < a.size().height; y += 0.5)
        for (double x = 0.25; x < a.size().width; x += 0.5)
            differing += a.pixelAt({x, y}) != b.pixelAt({x, y});
    return differing;
}

}  // namespace

TEST(LongText, CutLabelsLayOutOnlyWhatTheyShow)
{
    for (const Shape& shape : kShapes) {
        for (TextKind kind : {TextKind::Unbroken, TextKind::Spaced, TextKind::Chinese}) {
            std::map<size_t, size_t> laidOut;
            for (size_t length : {size_t(10000), size_t(1000000)}) {
                SCOPED_TRACE(std::string(shape.name) + ", " + name(kind) + ", " + std::to_string(length));
                auto label = makeLabel(shape, longText(kind, length));
                laidOut[length] = measureAndDraw(*label);
                EXPECT_LT(laidOut[length], 2000u);
                EXPECT_EQ(label->textLayout().metrics().lineCount, shape.linesShown);
                // The whole text stays the label's.
                EXPECT_EQ(label->text().size(), longText(kind, length).size());
            }
            EXPECT_EQ(laidOut[10000], laidOut[1000000]) << shape.name << ", " << name(kind);
        }
    }
}

// Drawn from the part it lays out, a label looks as it does drawn from its whole text: the same
// lines, the last cut short with "…" where more follows, and no cut where the text fits.
TEST(LongText, CutLabelsShowTheLinesAndCutOfTheWholeText)
{
    struct Text {
        const char* name;
        std::string text;
        int lines;  // the lines it takes; 0 when longer than any label shows
    };
    const Text texts[] = {
        {"unbroken", longText(TextKind::Unbroken, 3000), 0},
        {"spaced", longText(TextKind::Spaced, 10000), 0},
        {"Chinese", longText(TextKind::Chinese, 10000), 0},
        {"two short lines", "今天的课堂笔记：\n第三章的重点是阅读理解。", 2},
        {"a word that fits", "Sign in", 1},
    };
    for (const Shape& shape : kShapes) {
        for (const Text& t : texts) {
            SCOPED_TRACE(std::string(shape.name) + ", " + t.name);
            auto label = makeLabel(shape, t.text);
            const TextMetrics whole = TextMeasurer::measure(t.text, label->font(), shape.size, shape.lines);
            EXPECT_EQ(whole.lineCount, t.lines > 0 ? std::min(t.lines, shape.linesShown) : shape.linesShown);
            EXPECT_EQ(label->textLayout().metrics().lineCount, whole.lineCount);
            EXPECT_EQ(label->textLayout().metrics().size, whole.size);

            Snapshot drawn(shape.size), expected(shape.size);
            drawViewTree(*label, drawn.painter());
            const double top = (shape.size.height - whole.size.height) / 2;
            expected.painter().drawTruncatedText(t.text, label->font(), label->textColor(),
                                                 {0, top, shape.size.width, whole.size.height},
                                                 label->textAlignment(), whole.lineCount);
            EXPECT_EQ(differingPoints(drawn, expected), 0);
        }
    }
}

class LongTextViewTest : public UiTest {};

// A text with no line limit is laid out once when it changes (its height and its lines are one
// layout), drawn again from that layout, and only its lines on screen are drawn.
TEST_F(LongTextViewTest, TextViewLaysOutOncePerChangeAndDrawsItsLinesOnScreen)
{
    for (TextKind kind : {TextKind::Unbroken, TextKind::Spaced, TextKind::Chinese}) {
        for (size_t length : {size_t(10000), size_t(1000000)}) {
            SCOPED_TRACE(std::string(name(kind)) + ", " + std::to_string(length));
            window->removeAllSubviews();
            auto view = std::make_shared<TextView>(Rect{0, 0, 320, 568});
            window->addSubview(view);
            const std::string heading = std::to_string(length) + name(kind);  // not laid out before
            const std::string text = heading + longText(kind, length);
            const size_t characters = heading.size() + length;

            const size_t first = laidOutBy([&] {
                view->setText(text);
                Snapshot::ofWindow(*window);
            });
            EXPECT_GE(first, characters);
            EXPECT_LT(first, characters * 5 / 4 + 5000);
            EXPECT_GT(view->contentSize().height, 5 * view->height());

            EXPECT_EQ(laidOutBy([&] { Snapshot::ofWindow(*window); }), 0u);
            view->setContentOffset({0, view->contentSize().height / 2});
            EXPECT_LT(laidOutBy([&] { Snapshot::ofWindow(*window); }), 5000u);
            EXPECT_EQ(view->text().size(), text.size());
        }
    }
}
