#include "platform/render/WindowPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// The phone's screen upright, in points.
const Size kPoints{320, 568};

bool lies(Rect usable, Rect frame, EdgeInsets borders)
{
    return frame.x - borders.left >= usable.x && frame.y - borders.top >= usable.y &&
           frame.maxX() + borders.right <= usable.maxX() && frame.maxY() + borders.bottom <= usable.maxY();
}

std::string text(Rect r)
{
    return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "x" +
           std::to_string(int(r.height));
}

struct Display {
    const char* name;
    Rect usable;       // what the desktop's panels leave of it
    double scale;      // expected: 2 only where both shapes fit at 2
};

const std::vector<Display> kDisplays = {
    {"1366x768 with a panel", {0, 0, 1366, 740}, 1},
    {"1400x1050", {0, 0, 1400, 1050}, 1},
    {"1400x1200", {0, 0, 1400, 1200}, 2},
    {"1400x1200 right of another", {1920, 0, 1400, 1200}, 2},
    {"1920x1080 with a panel", {0, 27, 1920, 1053}, 1},
    {"1920x1200", {0, 0, 1920, 1200}, 2},
    {"1080x1920 upright", {0, 0, 1080, 1920}, 1},
};

}  // namespace

// The window starts upright in the middle of the display (or where the user dragged it), turns
// to landscape and back: each shape lies wholly on the display, at a scale both shapes fit.
TEST(WindowPlanTest, ATurnedWindowLiesWhollyOnTheDisplayAtAScaleBothShapesFit)
{
    for (const EdgeInsets borders : {EdgeInsets{}, EdgeInsets{30, 2, 2, 2}}) {
        for (const Display& display : kDisplays) {
            SCOPED_TRACE(std::string(display.name) + (borders.top > 0 ? ", decorated" : ""));
            const double scale = WindowPlan::scale(0, kPoints, display.usable);
            EXPECT_EQ(scale, display.scale);
            const Size upright{kPoints.width * scale, kPoints.height * scale}, turned{upright.height, upright.width};
            const Rect& u = display.usable;
            // Centred, and dragged against each edge.
            for (Rect start : {Rect(u.x + (u.width - upright.width) / 2, u.y + borders.top + 10, upright.width, upright.height),
                               Rect(u.maxX() - borders.right - upright.width, u.y + borders.top, upright.width, upright.height),
                               Rect(u.x + borders.left, u.maxY() - borders.bottom - upright.height, upright.width,
                                    upright.height)}) {
                ASSERT_TRUE(lies(u, start, borders)) << text(start);
                const Rect landscape = WindowPlan::place(start, turned, u, borders);
                EXPECT_EQ(landscape.size(), turned);
                EXPECT_TRUE(lies(u, landscape, borders)) << text(start) << " turned to " << text(landscape);
                const Rect back = WindowPlan::place(landscape, upright, u, borders);
                EXPECT_TRUE(lies(u, back, borders)) << text(landscape) << " turned back to " << text(back);
            }
        }
    }
}

// Where the turned window fits, it turns about its centre: it does not jump to a corner.
TEST(WindowPlanTest, AWindowTurnsAboutItsCentreWhereItFits)
{
    const Rect usable{0, 0, 1920, 1200};
    const Rect upright{640, 32, 640, 1136};
    EXPECT_EQ(text(WindowPlan::place(upright, {1136, 640}, usable, {})), text(Rect(392, 280, 1136, 640)));
}

// A scale asked for is kept even where the window cannot lie wholly on the display: its top-left
// corner, title bar and all, does.
TEST(WindowPlanTest, AScaleAskedForIsKeptAndAWindowTooLargeShowsItsTopLeftCorner)
{
    for (double wanted : {1.0, 2.0, 2.4, 4.0, 9.0})
        EXPECT_EQ(WindowPlan::scale(wanted, kPoints, {0, 0, 1366, 740}), std::min(4.0, double(int(wanted + 0.5))));
    const Rect usable{0, 24, 1366, 744};
    const Rect frame = WindowPlan::place({363, 54, 640, 1136}, {1136 * 2, 640 * 2}, usable, {30, 0, 0, 0});
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 54);
}

// Turned to landscape and back, a window the user had moved returns to its own place, every time;
// moved while turned, it turns back about its centre.
TEST(WindowPlanTest, TurningBackReturnsTheWindowToItsOwnPlace)
{
    const Rect usable{0, 0, 1920, 1200};
    const EdgeInsets borders{30, 2, 2, 2};
    const Size upright{640, 1136}, turned{1136, 640};
    WindowPlan plan;
    const Rect home{1250, 40, 640, 1136};   // near the right edge: the turned window is pushed in
    Rect at = home;
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        const Rect landscape = plan.follow(at, turned, usable, borders);
        EXPECT_TRUE(lies(usable, landscape, borders)) << text(landscape);
        at = plan.follow(landscape, upright, usable, borders);
        EXPECT_EQ(text(at), text(home));
    }
    Rect landscape = plan.follow(at, turned, usable, borders);
    landscape.x -= 300;
    const Rect back = plan.follow(landscape, upright, usable, borders);
    EXPECT_EQ(text(back), text(WindowPlan::place(landscape, upright, usable, borders)));
}

// A resize the window refuses snaps it back to its size where it lies, upright or turned.
TEST(WindowPlanTest, ARefusedResizeKeepsThePlace)
{
    const Rect usable{0, 0, 2560, 1440};
    const EdgeInsets borders{30, 2, 2, 2};
    const struct {
        const char* how;
        Rect resized;   // the window as the user left it
        Size size;      // the size it must keep
    } cases[] = {
        {"upright, made larger", {380, 82, 900, 1100}, {640, 1136}},
        {"upright, made smaller", {380, 82, 300, 500}, {640, 1136}},
        {"turned, made larger", {200, 300, 1500, 700}, {1136, 640}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        WindowPlan plan;
        plan.follow({c.resized.x, c.resized.y, c.size.width, c.size.height}, c.size, usable, borders);
        const Rect snapped = plan.follow(c.resized, c.size, usable, borders);
        EXPECT_EQ(text(snapped), text(Rect(c.resized.x, c.resized.y, c.size.width, c.size.height)));
    }
}
