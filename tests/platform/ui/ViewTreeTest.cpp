/*
 * Checks the view tree's geometry and input rules on the shared test window. These cover which
 * view a screen point hits, how transforms, clipping and autoresizing change frames, how subview
 * order is edited, how taps resolve, and what the screen dump lists. Each test builds small tagged
 * views with viewAt and adds them under the window. It then asks Window::hitTestScreen, UserInput
 * or ViewQuery for a result, so the tag identifies the view found. An untagged view and the window
 * both read as tag 0.
 */
#include "UiTestSupport.h"

#include "platform/ui/TapGesture.h"
#include "platform/ui/View.h"

#include <numbers>

using namespace platform;

namespace {

std::shared_ptr<View> viewAt(Rect frame, int tag = 0)
{
    auto v = std::make_shared<View>(frame);
    v->setTag(tag);
    return v;
}

class ViewTreeTest : public UiTest {};

// The drop-down menu's shape: a full-screen cover, a panel 130 wide at the right, rows from
// y = 6 inside it. The panel's top 6 points belong to the panel, not to a row or the cover.
TEST_F(ViewTreeTest, TapInPanelTopStripHitsPanelNotCover)
{
    auto cover = viewAt({0, 0, 320, 568}, 1);
    auto panel = viewAt({175, 0, 130, 270}, 2);
    // Rows start at y = 6, 50, …, 226, each 44 high, so the sixth ends at 270, the panel's height,
    // and the strip above y = 6 has no row.
    for (int i = 0; i < 6; ++i) panel->addSubview(viewAt({0, 6.0 + 44 * i, 130, 44}, 10 + i));
    cover->addSubview(panel);
    window->addSubview(cover);

    struct Case {
        Point at;
        int tag;
    };
    // The panel spans x 175..305 and y 0..270. So (200, 5.9) is still panel, (200, 6) is the first
    // row because a row's top edge counts, (310, 3) is right of the panel, and (200, 300) is below
    // it; both of those fall to the cover.
    for (Case c : {Case{{200, 3}, 2}, Case{{200, 5.9}, 2}, Case{{200, 6}, 10}, Case{{200, 269}, 15},
                   Case{{100, 100}, 1}, Case{{310, 3}, 1}, Case{{200, 300}, 1}}) {
        View* hit = Window::hitTestScreen(c.at);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->tag(), c.tag) << "at " << c.at.x << "," << c.at.y;
    }
}

TEST_F(ViewTreeTest, HiddenTransparentAndUntouchableViewsAreSkipped)
{
    auto back = viewAt({0, 0, 100, 100}, 1);
    auto front = viewAt({0, 0, 100, 100}, 2);
    window->addSubview(back);
    window->addSubview(front);
    // Both views cover the point; the one added later is in front and takes it.
    EXPECT_EQ(Window::hitTestScreen({50, 50})->tag(), 2);
    front->setHidden(true);
    EXPECT_EQ(Window::hitTestScreen({50, 50})->tag(), 1);
    front->setHidden(false);
    // Zero alpha hides a view from hit testing just as setHidden does.
    front->setAlpha(0);
    EXPECT_EQ(Window::hitTestScreen({50, 50})->tag(), 1);
    front->setAlpha(1);
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(Window::hitTestScreen({50, 50})->tag(), 1);
}

TEST_F(ViewTreeTest, ClippingDecidesWhetherOverhangingSubviewsTakeTouches)
{
    auto parent = viewAt({0, 0, 50, 50}, 1);
    parent->addSubview(viewAt({40, 40, 40, 40}, 2));
    window->addSubview(parent);
    // (70, 70) lies outside the parent's 50 x 50 but inside the child's 40..80, and without
    // clipping the child still takes it.
    EXPECT_EQ(Window::hitTestScreen({70, 70})->tag(), 2);
    parent->setClipsToBounds(true);
    EXPECT_EQ(Window::hitTestScreen({70, 70})->tag(), 0);   // the window itself
    // (45, 45) is inside both, so clipping leaves the child's touch there alone.
    EXPECT_EQ(Window::hitTestScreen({45, 45})->tag(), 2);
}

TEST_F(ViewTreeTest, QuarterTurnSwapsFrameAndMapsTouches)
{
    // A container turned by a quarter turn and then framed to the screen: its own space is
    // 568 x 320, as the full-screen player lays itself out.
    auto turned = viewAt({0, 0, 320, 568}, 1);
    turned->setTransform(Transform::rotation(std::numbers::pi / 2));
    turned->setFrame({0, 0, 320, 568});
    // The bounds keep the untransformed size, turned: 568 wide, 320 high, while the frame covers
    // the screen.
    EXPECT_EQ(turned->bounds().size(), (Size{568, 320}));
    EXPECT_EQ(turned->frame(), (Rect{0, 0, 320, 568}));
    auto corner = viewAt({0, 0, 100, 50}, 2);   // top left of the turned space
    turned->addSubview(corner);
    window->addSubview(turned);

    // Turned clockwise, the child's top-left corner lands at the screen's top right.
    Rect onScreen = corner->screenFrame();
    // The child's 100 x 50 in turned space becomes 50 wide and 100 high on screen, flush with the
    // right edge: x = 320 − 50 = 270.
    EXPECT_EQ(onScreen, (Rect{270, 0, 50, 100}));
    EXPECT_EQ(Window::hitTestScreen({300, 20})->tag(), 2);
    // (20, 20) is inside the turned container but outside the child.
    EXPECT_EQ(Window::hitTestScreen({20, 20})->tag(), 1);
}

TEST_F(ViewTreeTest, ScaleShrinksFrameAroundCentre)
{
    auto v = viewAt({0, 0, 100, 100}, 1);
    v->setTransform(Transform::scale(0.5, 0.5));
    // Halving a 100 x 100 view about its centre (50, 50) leaves 50 x 50 starting at 50 − 25 = 25.
    EXPECT_EQ(v->frame(), (Rect{25, 25, 50, 50}));
    window->addSubview(v);
    EXPECT_EQ(Window::hitTestScreen({30, 30})->tag(), 1);
    // (20, 20) falls outside the shrunk frame, so the window takes it.
    EXPECT_EQ(Window::hitTestScreen({20, 20})->tag(), 0);
}

TEST_F(ViewTreeTest, AutoresizingFollowsSuperviewSize)
{
    auto parent = viewAt({0, 0, 320, 480});
    auto fill = viewAt({0, 0, 320, 480});
    fill->setAutoresizingMask(FlexibleSize);
    auto fixed = viewAt({10, 10, 100, 100});
    auto centred = viewAt({110, 190, 100, 100});
    centred->setAutoresizingMask(FlexibleMargins);
    parent->addSubview(fill);
    parent->addSubview(fixed);
    parent->addSubview(centred);
    // Width grows by 160 and height shrinks by 160. The fill view takes the whole change, the
    // unmasked view keeps its frame, and the flexible-margin view gets half on each side: x 110 +
    // 80 = 190, y 190 − 80 = 110.
    parent->setFrame({0, 0, 480, 320});
    EXPECT_EQ(fill->frame(), (Rect{0, 0, 480, 320}));
    EXPECT_EQ(fixed->frame(), (Rect{10, 10, 100, 100}));
    EXPECT_EQ(centred->frame(), (Rect{190, 110, 100, 100}));
}

TEST_F(ViewTreeTest, SubviewOrderOperations)
{
    auto parent = viewAt({0, 0, 100, 100});
    auto a = viewAt({}, 1), b = viewAt({}, 2), c = viewAt({}, 3);
    parent->addSubview(a);
    parent->addSubview(b);
    // a is at the back, so c goes beneath it: c, a, b.
    parent->insertSubviewBelow(c, a.get());
    auto order = [&] {
        std::string s;
        for (auto& v : parent->subviews()) s += std::to_string(v->tag());
        return s;
    };
    EXPECT_EQ(order(), "312");
    parent->bringSubviewToFront(c.get());
    EXPECT_EQ(order(), "123");
    parent->addSubview(a);   // re-adding brings to front
    EXPECT_EQ(order(), "231");
    // From b, c, a, b leaves its place and goes just above c: c, b, a.
    parent->insertSubviewAbove(b, c.get());
    EXPECT_EQ(order(), "321");
    EXPECT_EQ(parent->viewWithTag(2), b.get());
    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(order(), "31");

    auto other = viewAt({});
    other->addSubview(a);   // moving to another parent leaves the first
    EXPECT_EQ(order(), "3");
    EXPECT_EQ(a->superview(), other.get());
}

TEST_F(ViewTreeTest, TapGestureFiresOnNearestTappableView)
{
    auto outer = viewAt({0, 0, 200, 200}, 1);
    auto inner = viewAt({50, 50, 50, 50}, 2);
    outer->addSubview(inner);
    window->addSubview(outer);
    int outerTaps = 0;
    // Only outer has a gesture, so a tap that lands on inner still reaches it.
    outer->addTapGesture([&](View&) { ++outerTaps; });
    UserInput::tap({60, 60});
    EXPECT_EQ(outerTaps, 1);
    UserInput::drag({10, 10}, {10, 100});   // moved too far to be a tap
    EXPECT_EQ(outerTaps, 1);
}

TEST_F(ViewTreeTest, SingleTapWaitsForDoubleTapToFail)
{
    auto v = viewAt({0, 0, 100, 100});
    window->addSubview(v);
    std::string trace;
    TapGesture* dbl = v->addTapGesture([&](View&) { trace += "D"; }, 2);
    // The single tap waits until the double tap has failed before it fires.
    v->addTapGesture([&](View&) { trace += "S"; })->requireToFail(dbl);
    UserInput::tap({10, 10});
    // The double tap could still come, so nothing fires yet.
    EXPECT_EQ(trace, "");
    // 0.4 s passes without a second tap, so the double tap fails and the single fires.
    advance(0.4);
    EXPECT_EQ(trace, "S");
    UserInput::tap({10, 10}, 2);
    advance(0.4);
    // Once the double tap succeeds, the single tap that waits on it does not fire.
    EXPECT_EQ(trace, "SD");
}

TEST_F(ViewTreeTest, DumpShowsShownViewsOnly)
{
    auto v = viewAt({1, 2, 30, 40}, 7);
    auto hidden = viewAt({0, 0, 5, 5});
    hidden->setHidden(true);
    v->addSubview(hidden);
    window->addSubview(v);
    std::string dump = ViewQuery::dump(*window);
    // A direct subview of the window is indented two spaces, with its frame and tag.
    EXPECT_NE(dump.find("  View (1,2,30,40) #7"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("(0,0,5,5)"), std::string::npos) << dump;
}

}  // namespace
