/*
 * Checks that a gray ActivityIndicator redraws only its own rectangle while turning, at about
 * twelve steps a second, and leaves the screen untouched once stopped. It also checks that hiding
 * an ancestor or removing it from the window stops the turning and that showing or re-adding
 * starts it again. Pictures come from screen snapshots compared pixel by pixel over the spinner's
 * frame. Damage and the display generation come from View's static counters, and time is moved on
 * with advance.
 */
#include "UiTestSupport.h"

#include "platform/render/Snapshot.h"
#include "platform/ui/ActivityIndicator.h"

using namespace platform;

namespace {

class SpinnerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        holder = std::make_shared<View>(Rect{0, 0, 320, 568});
        holder->setBackgroundColor(Color::white());
        window->addSubview(holder);
        spinner = std::make_shared<ActivityIndicator>(ActivityStyle::Gray);
        // The spinner is kept visible when stopped, so the picture taken after stopAnimating still
        // contains it and must match the next one.
        spinner->setHidesWhenStopped(false);
        spinner->setCenter({160, 200});
        holder->addSubview(spinner);
        // Frames are laid out before screenFrame is read.
        Window::layoutAll();
    }
    // Whether the spinner's rectangle looks different in the two pictures.
    bool spinnerDiffers(const Snapshot& a, const Snapshot& b) const
    {
        // The spinner's frame is sampled every half point in screen coordinates. A single
        // differing sample makes the pictures count as different.
        const Rect r = spinner->screenFrame();
        for (double y = r.y; y < r.maxY(); y += 0.5)
            for (double x = r.x; x < r.maxX(); x += 0.5)
                if (!(a.pixelAt({x, y}) == b.pixelAt({x, y}))) return true;
        return false;
    }
    std::shared_ptr<View> holder;
    std::shared_ptr<ActivityIndicator> spinner;
};

TEST_F(SpinnerTest, TurnsWhileAnimatingRedrawingOnlyItselfAndStandsStillOnceStopped)
{
    spinner->startAnimating();
    Snapshot before = Snapshot::ofScreen();
    // The generation is recorded to show that no whole-screen redisplay happens during the step
    // that follows.
    const uint64_t generation = View::displayGeneration();
    // Taking the damage empties what had built up, so the next take returns only what the
    // 0.1-second advance caused.
    View::takeScreenDamage();
    advance(0.1);
    Snapshot after = Snapshot::ofScreen();
    EXPECT_TRUE(spinnerDiffers(before, after));
    EXPECT_EQ(View::displayGeneration(), generation);
    EXPECT_EQ(View::takeScreenDamage(), spinner->screenFrame());

    // About twelve steps a second.
    int steps = 0;
    // A hundred ticks of 0.01 seconds make one second. Only ticks that left damage count as a
    // step, so about twelve steps fall between 10 and 15.
    for (int i = 0; i < 100; ++i) {
        advance(0.01);
        if (!View::takeScreenDamage().isEmpty()) ++steps;
    }
    EXPECT_GE(steps, 10);
    EXPECT_LE(steps, 15);

    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isTurning());
    before = Snapshot::ofScreen();
    advance(0.1);
    EXPECT_FALSE(spinnerDiffers(before, Snapshot::ofScreen()));
    // screenDamage reads without clearing, unlike takeScreenDamage.
    EXPECT_TRUE(View::screenDamage().isEmpty());
}

TEST_F(SpinnerTest, AHiddenOrRemovedSpinnerHasNoTimerAndTurnsAgainWhenShown)
{
    spinner->startAnimating();
    ASSERT_TRUE(spinner->isTurning());
    holder->setHidden(true);   // hidden above it: it stops at its next step
    advance(0.2);
    // The 0.2 seconds exceed one step, so the step at which it notices it is hidden has passed.
    EXPECT_FALSE(spinner->isTurning());
    EXPECT_TRUE(View::screenDamage().isEmpty());

    holder->setHidden(false);
    Snapshot before = Snapshot::ofScreen();   // drawn again: it turns on
    EXPECT_TRUE(spinner->isTurning());
    advance(0.1);
    EXPECT_TRUE(spinnerDiffers(before, Snapshot::ofScreen()));

    // Removal stops the timer at once, with no advance needed. Re-adding starts it again before
    // any drawing.
    holder->removeFromSuperview();
    EXPECT_FALSE(spinner->isTurning());
    window->addSubview(holder);
    EXPECT_TRUE(spinner->isTurning());
}

}  // namespace
