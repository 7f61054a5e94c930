/*
 * Tests what RedrawPlanner asks a window to draw as views move: the whole window, one part
 * rectangle, or nothing. The fixture's frame asks the planner for its next plan and, only for a
 * whole plan, lays out every window and reports the whole drawing back. settle advances the clock
 * by one and then lays out and reports a whole drawing whatever the plan was, so each test starts
 * its checks from a drawn state. The checks require a part rectangle to cover both where a moving
 * view stood and where it stands now, and require nothing to be drawn for an unchanged place or a
 * hidden view.
 */
#include "platform/ui/UiTestSupport.h"

#include "platform/render/RedrawPlanner.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ScreenBoard.h"
#include "platform/ui/View.h"

#include <algorithm>

using namespace platform;

namespace {

// Edges that touch count as covered, so a part exactly the size of the view passes.
bool covers(Rect outer, Rect inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.maxX() <= outer.maxX() && inner.maxY() <= outer.maxY();
}

// Clips r to the main screen so parts of a view that lie off screen are not required to be drawn;
// for example, with the screen starting at 0, {-10, 0, 30, 20} becomes {0, 0, 20, 20}, and a
// rectangle wholly off screen gets zero width or height.
Rect onScreen(Rect r)
{
    const Rect screen = MainScreen::bounds();
    const double minX = std::max(r.x, screen.x), minY = std::max(r.y, screen.y);
    const double maxX = std::min(r.maxX(), screen.maxX()), maxY = std::min(r.maxY(), screen.maxY());
    return {minX, minY, std::max(0.0, maxX - minX), std::max(0.0, maxY - minY)};
}

// The window's drawing after each turn, as the desktop window plans it.
class WindowRedrawTest : public UiTest {
protected:
    RedrawPlanner planner;

    // Draws what is pending, as the window does after a turn.
    RedrawPlanner::Plan frame()
    {
        // Part and Nothing plans are returned untouched so the test can inspect them; only a whole
        // plan is laid out and reported here.
        RedrawPlanner::Plan plan = planner.next(false);
        if (plan.kind == RedrawPlanner::Kind::Whole) {
            Window::layoutAll();
            planner.drewWhole();
        }
        return plan;
    }

    void settle()
    {
        advance(1);
        // The plan returned here is not used; the layout and drewWhole below run in every case.
        planner.next(true);
        Window::layoutAll();
        planner.drewWhole();
    }
};

// A back and a closing covering screen move the leaving screen by its place alone: each frame
// of the move is drawn, over where the screen stood and where it stands now.
TEST_F(WindowRedrawTest, BackAndDismissalMovesAreDrawnFrameByFrame)
{
    struct Case {
        const char* how;
        bool dismissal;
        double duration;
    };
    const Case cases[] = {
        {"back", false, BoardStack::kPushDuration},
        {"dismissal", true, ViewController::kPresentDuration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto a = make<ScreenBoard>();
        auto stack = make<BoardStack>("root", a);
        window->setRootViewController(stack);
        auto b = make<ScreenBoard>();
        if (c.dismissal)
            a->present(b, true);
        else
            stack->push(b, true);
        settle();

        if (c.dismissal)
            b->dismiss(true);
        else
            stack->pop(true);
        View* leaving = b->view();
        // The clipped place before the first step of the move; every drawn part must cover both
        // this and the place after the step.
        Rect before = onScreen(leaving->screenFrame());
        frame();
        const double step = 1.0 / 60;
        int frames = 0, drawn = 0;
        // The loop stops one step short of the duration, so every sampled frame falls mid-move;
        // with steps of 1/60, the check for at least ten frames needs a duration above 11/60.
        for (double t = step; t < c.duration - step; t += step) {
            advance(step);
            ++frames;
            const RedrawPlanner::Plan plan = frame();
            // A skipped frame leaves drawn behind frames, which the equality check after the loop
            // reports.
            if (plan.kind == RedrawPlanner::Kind::Nothing) continue;
            ++drawn;
            const Rect now = onScreen(leaving->screenFrame());
            if (plan.kind == RedrawPlanner::Kind::Part) {
                EXPECT_TRUE(covers(plan.part, now)) << "frame " << frames;
                EXPECT_TRUE(covers(plan.part, before)) << "frame " << frames;
            }
            // The reference place advances only on drawn frames, so a part must also cover any
            // place skipped since the last drawing.
            before = now;
        }
        EXPECT_GE(frames, 10);
        EXPECT_EQ(drawn, frames) << "every frame of the move is drawn";
        // Running out the full duration finishes the move before the next case installs new boards
        // on the same window.
        advance(c.duration);
    }
}

TEST_F(WindowRedrawTest, AMoveByPlaceAloneMarksTheOldAndTheNewPlace)
{
    auto moved = std::make_shared<View>(Rect{10, 100, 50, 40});
    // The child ends at x = 65 in its parent, 15 past the parent's width of 50, so the area to
    // mark is 55 by 50 rather than 50 by 40.
    auto child = std::make_shared<View>(Rect{45, 30, 20, 20});   // reaching past its parent's edge
    moved->addSubview(child);
    window->addSubview(moved);
    settle();

    moved->setOrigin({200, 300});
    RedrawPlanner::Plan plan = frame();
    ASSERT_EQ(plan.kind, RedrawPlanner::Kind::Part);
    EXPECT_TRUE(covers(plan.part, {10, 100, 55, 50})) << "the place left, the child's part included";
    EXPECT_TRUE(covers(plan.part, {200, 300, 55, 50})) << "the place taken";

    // Once the move is drawn, a second frame finds nothing pending, and setting the same origin
    // again adds nothing.
    EXPECT_EQ(frame().kind, RedrawPlanner::Kind::Nothing) << "the same place again draws nothing";
    moved->setOrigin({200, 300});
    EXPECT_EQ(frame().kind, RedrawPlanner::Kind::Nothing);

    moved->setHidden(true);
    // Settling after hiding consumes the redraw the hide itself causes, so the next frame reflects
    // only the move.
    settle();
    moved->setOrigin({0, 0});
    EXPECT_EQ(frame().kind, RedrawPlanner::Kind::Nothing) << "a hidden view's move shows nothing";
}

}  // namespace
