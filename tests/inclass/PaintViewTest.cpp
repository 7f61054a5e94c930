// The canvas: its lists under strokes, undo, redo, clear and cancelled touches, and its pixels
// over a coloured view (widths, the eraser, the picture of finished strokes).
#include "inclass/PaintView.h"
#include "platform/render/Snapshot.h"
#include "platform/gfx/OffscreenPicture.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/UiTestSupport.h"

#include <cmath>
#include <sstream>

using namespace platform;

namespace {

// One stroke from (x, y) to (x + 100, y), as the whiteboard feeds it: begin, a move, the end.
void strokeAt(PaintView& canvas, double x, double y, int colour = PaintView::kRed, int width = 2, bool finish = true)
{
    canvas.Introductionpoint4(colour);
    canvas.Introductionpoint5(width);
    canvas.Introductionpoint1();
    canvas.Introductionpoint3({x, y});
    canvas.Introductionpoint3({x + 50, y});
    canvas.Introductionpoint3({x + 100, y});
    if (finish)
        canvas.Introductionpoint2();
    else
        canvas.cancelStroke();
}

// The finished strokes by the y they were drawn at, with colours and widths: "A:5/2 B:3/8".
std::string linesOf(const PaintView& canvas)
{
    std::ostringstream out;
    for (size_t i = 0; i < canvas.myallline().size(); ++i) {
        char name = static_cast<char>('A' + static_cast<int>(canvas.myallline()[i].front().y / 10) - 1);
        out << (i ? " " : "") << name << ":" << canvas.myallColor().at(i) << "/" << canvas.myallwidth().at(i);
    }
    EXPECT_EQ(canvas.myallColor().size(), canvas.myallline().size()) << out.str();
    EXPECT_EQ(canvas.myallwidth().size(), canvas.myallline().size()) << out.str();
    return out.str();
}

TEST(PaintViewTest, UndoRedoClearAndCancelKeepTheListsInStep)
{
    // Steps: A, B, C stroke at y 10, 20, 30 (colour 1, 2, 3; width 2, 5, 8); x a cancelled
    // stroke; u undo; r redo; c clear.
    struct Case {
        std::string steps;
        std::string lines;
        size_t redo;
    };
    const Case cases[] = {
        {"ABuur", "A:1/2", 1},
        {"ABuurCr", "A:1/2 C:3/8", 0},
        {"ABucr", "B:2/5", 0},
        {"Aucr", "A:1/2", 0},
        {"u", "", 0},
        {"r", "", 0},
        {"c", "", 0},
        {"AxB", "A:1/2 B:2/5", 0},
        {"Auxr", "A:1/2", 0},
        {"ABuxxr", "A:1/2 B:2/5", 0},
    };
    for (const Case& c : cases) {
        auto canvas = make<PaintView>(Rect{0, 0, 568, 320});
        for (char step : c.steps) {
            switch (step) {
            case 'u': canvas->myLineFinallyRemove(); break;
            case 'r': canvas->recoveryFinallyLine(); break;
            case 'c': canvas->myalllineclear(); break;
            case 'x': strokeAt(*canvas, 200, 200, PaintView::kGreen, 20, false); break;
            default: strokeAt(*canvas, 0, (step - 'A' + 1) * 10, step - 'A' + 1, 2 + 3 * (step - 'A'));
            }
        }
        EXPECT_EQ(linesOf(*canvas), c.lines) << c.steps;
        EXPECT_EQ(canvas->redoCount(), c.redo) << c.steps;
        if (c.steps.back() == 'x' || c.steps.back() == 'u') {
            EXPECT_TRUE(canvas->myallpoint().empty()) << c.steps;
        }
    }
}

TEST(PaintViewTest, AFinishedStrokeStaysInProgressUntilTheNextBegins)
{
    auto canvas = make<PaintView>(Rect{0, 0, 568, 320});
    strokeAt(*canvas, 0, 10);
    EXPECT_EQ(canvas->myallpoint().size(), 3u);
    canvas->myLineFinallyRemove();
    canvas->recoveryFinallyLine();
    // Redo brings the stroke back to the list, not as the stroke in progress.
    EXPECT_TRUE(canvas->myallpoint().empty());
    EXPECT_EQ(canvas->myallline().size(), 1u);
}

class PaintViewPixelsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        window->setBackgroundColor(Color::white());
        page = std::make_shared<View>(Rect{0, 0, 320, 300});
        page->setBackgroundColor(kPage);
        window->addSubview(page);
        canvas = make<PaintView>(Rect{0, 0, 320, 300});
        page->addSubview(canvas);
    }

    Snapshot picture()
    {
        Window::layoutAll();
        canvas->setNeedsDisplay();
        return Snapshot::ofWindow(*window);
    }

    // Rows of pixels (at 2 a point) down the line x that are not the page's colour.
    static int inkRows(const Snapshot& snapshot, double x)
    {
        int rows = 0;
        for (double y = 0.25; y < 300; y += 0.5) rows += snapshot.pixelAt({x, y}) != kPage;
        return rows;
    }

    static std::vector<Color> pixels(const Snapshot& snapshot)
    {
        std::vector<Color> all;
        for (double y = 0.25; y < 300; y += 0.5)
            for (double x = 0.25; x < 320; x += 0.5) all.push_back(snapshot.pixelAt({x, y}));
        return all;
    }

    static inline const Color kPage = Color::rgb(40, 160, 220);
    std::shared_ptr<View> page;
    std::shared_ptr<PaintView> canvas;
};

TEST_F(PaintViewPixelsTest, AStrokeIsDrawnOnePointWiderThanItsWidth)
{
    for (int width : {2, 5, 8, 20}) {
        auto fresh = make<PaintView>(Rect{0, 0, 320, 300});
        canvas->removeFromSuperview();
        canvas = fresh;
        page->addSubview(canvas);
        strokeAt(*canvas, 50, 150, PaintView::kBlack, width);
        const Snapshot snapshot = picture();
        // Two pixels a point; anti-aliased edges may add one pixel on either side.
        int rows = inkRows(snapshot, 100);
        EXPECT_GE(rows, (width + 1) * 2) << width;
        EXPECT_LE(rows, (width + 1) * 2 + 2) << width;
        EXPECT_EQ(snapshot.pixelAt({100, 150}), Color::black()) << width;
    }
}

TEST_F(PaintViewPixelsTest, UndoLeavesTheEmptyCanvas)
{
    const std::vector<Color> empty = pixels(picture());
    strokeAt(*canvas, 50, 150);
    EXPECT_EQ(picture().pixelAt({100, 150}), Color::rgb(255, 0, 0));
    canvas->myLineFinallyRemove();
    EXPECT_EQ(pixels(picture()), empty);
}

TEST_F(PaintViewPixelsTest, TheEraserShowsThePageOnlyOnceItEnds)
{
    strokeAt(*canvas, 50, 150, PaintView::kBlack, 20);
    // Under way, the eraser leaves the black stroke as it is.
    canvas->Introductionpoint4(PaintView::kEraser);
    canvas->Introductionpoint5(20);
    canvas->Introductionpoint1();
    canvas->Introductionpoint3({100, 100});
    canvas->Introductionpoint3({100, 200});
    EXPECT_EQ(picture().pixelAt({100, 150}), Color::black());
    canvas->Introductionpoint2();
    Snapshot erased = picture();
    // The page shows through, not white: the eraser cuts the canvas only.
    EXPECT_EQ(erased.pixelAt({100, 150}), kPage);
    EXPECT_EQ(erased.pixelAt({60, 150}), Color::black());
    strokeAt(*canvas, 50, 150, PaintView::kRed, 8);
    EXPECT_EQ(picture().pixelAt({100, 150}), Color::rgb(255, 0, 0));
}

TEST_F(PaintViewPixelsTest, ThePictureOfFinishedStrokesEqualsAFullRedraw)
{
    for (int i = 0; i < 6; ++i) strokeAt(*canvas, 20 + i * 7, 30 + i * 40, i, i == 3 ? 20 : 5);
    strokeAt(*canvas, 30, 120, PaintView::kEraser, 20);
    canvas->myLineFinallyRemove();
    canvas->recoveryFinallyLine();
    Snapshot cached({320, 300});
    canvas->draw(cached.painter(), canvas->bounds());
    Snapshot full({320, 300});
    canvas->drawFromPoints(full.painter());
    EXPECT_EQ(pixels(cached), pixels(full));
}

}  // namespace
