// An image view's animation keeps its started state wherever the view is, but only steps (a
// timer, a redraw of its own rectangle) while the view shows.
#include "UiTestSupport.h"

#include "platform/render/Snapshot.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PixelImageView.h"

#include <functional>

using namespace platform;

namespace {

// The fixture places the image inside a holder that covers the screen, so hiding can be applied to
// the image itself or to a parent. Three frames over a one-second duration means each frame lasts
// 1/3 s, which is the step size the helpers advance by.
class ImageAnimationTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        holder = std::make_shared<View>(Rect{0, 0, 320, 568});
        window->addSubview(holder);
        image = std::make_shared<ImageView>(Rect{100, 100, 30, 31});
        image->setAnimationImages({Image::named("play0"), Image::named("play1"), Image::named("play2")});
        image->setAnimationDuration(1);
        holder->addSubview(image);
        // Layout runs first so the image's screen frame and visibility are settled before any test
        // compares damage against them.
        Window::layoutAll();
    }

    // Over an idle second: no timer, nothing marked for drawing, the frame it stood on.
    void expectStill(const std::string& frame = "play0")
    {
        // The screen is drawn before the baseline is taken, and the damage is taken (and so
        // cleared) afterwards, so only what happens during the idle second is counted.
        Snapshot::ofScreen();
        const uint64_t generation = View::displayGeneration();
        View::takeScreenDamage();
        // One second is a whole cycle, so a stepping animation would land back on play0; the timer
        // count, generation and damage checks catch that, while the frame check alone would not.
        advance(1);
        EXPECT_TRUE(image->isAnimating()) << "the started state is kept";
        EXPECT_FALSE(image->isStepping());
        EXPECT_EQ(RunLoop::main().repeatingTimerCount(), 0u);
        EXPECT_EQ(View::displayGeneration(), generation);
        EXPECT_TRUE(View::screenDamage().isEmpty());
        EXPECT_EQ(image->currentImage()->name(), frame);
    }
    // Drawn where it shows: three steps a second, each redrawing its own rectangle alone.
    void expectStepping()
    {
        Snapshot::ofScreen();
        // ASSERT here ends only this helper, not the calling test's loop.
        ASSERT_TRUE(image->isStepping());
        const uint64_t generation = View::displayGeneration();
        View::takeScreenDamage();
        // One frame's time moves play0 to play1, so the helpers need the animation to start from
        // its first frame.
        advance(1.0 / 3);
        EXPECT_EQ(image->currentImage()->name(), "play1");
        // Taking the damage returns and clears it; it must equal the image's own rectangle on
        // screen, 100, 100, 30 x 31, and nothing else.
        EXPECT_EQ(View::takeScreenDamage(), image->screenFrame());
        advance(1.0 / 3);
        EXPECT_EQ(image->currentImage()->name(), "play2");
        EXPECT_EQ(View::displayGeneration(), generation);
    }

    std::shared_ptr<View> holder;
    std::shared_ptr<ImageView> image;
};

TEST_F(ImageAnimationTest, AnAnimationWhereItDoesNotShowCostsNothingAndStepsOnceShownAndDrawn)
{
    struct Case {
        const char* where;
        std::function<void()> hide;
        std::function<void()> show;
    };
    // Each case ends shown and stopped, so the next case starts from the same state.
    const Case cases[] = {
        {"hidden itself", [this] { image->setHidden(true); }, [this] { image->setHidden(false); }},
        {"under a hidden view", [this] { holder->setHidden(true); }, [this] { holder->setHidden(false); }},
        {"transparent", [this] { image->setAlpha(0); }, [this] { image->setAlpha(1); }},
        {"out of the window", [this] { image->removeFromSuperview(); }, [this] { holder->addSubview(image); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Started where it does not show (as a voice note's play icon is made).
        c.hide();
        // Once started while not showing, it reports animating but runs no timer.
        image->startAnimating();
        expectStill();
        c.show();
        expectStepping();

        // Started where it shows, then hidden: it stops at its next step.
        image->stopAnimating();
        // Stopping and restarting puts it back on play0, which expectStepping needs so that it can
        // expect play1 after one step.
        image->startAnimating();
        expectStepping();
        c.hide();
        // Another step would have wrapped to play0; staying on play2 shows the step that fell due
        // while hidden did not move the picture.
        advance(1.0 / 3);
        expectStill("play2");
        c.show();
        image->stopAnimating();
        EXPECT_FALSE(image->isAnimating());
    }
}

// With two frames and the one-second duration from SetUp, two repeats take two seconds; afterwards
// the view shows its own image, play2.
TEST_F(ImageAnimationTest, ARepeatCountEndsTheAnimationOnItsFirstImage)
{
    image->setAnimationImages({Image::named("play0"), Image::named("play1")});
    image->setImageNamed("play2");
    image->setAnimationRepeatCount(2);
    image->startAnimating();
    Snapshot::ofScreen();
    advance(2);
    EXPECT_FALSE(image->isAnimating());
    EXPECT_FALSE(image->isStepping());
    EXPECT_EQ(image->currentImage()->name(), "play2");
    EXPECT_EQ(RunLoop::main().repeatingTimerCount(), 0u);
}

}  // namespace

// A picture held as pixels (the recording indicator's GIF) follows the same rule.
namespace {

// Each frame is a separate shared pointer, and the checks compare those pointers, so the view must
// hand back the very frame objects it was given.
PixelImageRef onePixel(uint8_t red) { return std::make_shared<PixelImage>(1, 1, std::vector<uint8_t>{red, 0, 0}); }

class PixelAnimationTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        holder = std::make_shared<View>(Rect{0, 0, 320, 568});
        window->addSubview(holder);
        picture = std::make_shared<PixelImageView>(Rect{80, 10, 160, 160});
        frames = {onePixel(0), onePixel(1), onePixel(2)};
        picture->setAnimationFrames(frames, 1);
        holder->addSubview(picture);
        Window::layoutAll();
    }

    void expectStill(size_t frame)
    {
        Snapshot::ofScreen();
        const uint64_t generation = View::displayGeneration();
        View::takeScreenDamage();
        advance(1);
        EXPECT_TRUE(picture->isAnimating()) << "the started state is kept";
        EXPECT_FALSE(picture->isStepping());
        EXPECT_EQ(RunLoop::main().repeatingTimerCount(), 0u);
        EXPECT_EQ(View::displayGeneration(), generation);
        EXPECT_TRUE(View::screenDamage().isEmpty());
        EXPECT_EQ(picture->currentPixels(), frames[frame]);
    }
    void expectStepping()
    {
        Snapshot::ofScreen();
        ASSERT_TRUE(picture->isStepping());
        View::takeScreenDamage();
        advance(1.0 / 3);
        EXPECT_EQ(picture->currentPixels(), frames[1]);
        EXPECT_EQ(View::takeScreenDamage(), picture->screenFrame());
        advance(1.0 / 3);
        EXPECT_EQ(picture->currentPixels(), frames[2]);
    }

    std::shared_ptr<View> holder;
    std::shared_ptr<PixelImageView> picture;
    std::vector<PixelImageRef> frames;
};

TEST_F(PixelAnimationTest, AnAnimationWhereItDoesNotShowCostsNothingAndStepsOnceShownAndDrawn)
{
    struct Case {
        const char* where;
        std::function<void()> hide;
        std::function<void()> show;
    };
    // Only three cases here: unlike the image test, the transparent case is not run.
    const Case cases[] = {
        {"hidden itself", [this] { picture->setHidden(true); }, [this] { picture->setHidden(false); }},
        {"under a hidden view", [this] { holder->setHidden(true); }, [this] { holder->setHidden(false); }},
        {"out of the window", [this] { picture->removeFromSuperview(); }, [this] { holder->addSubview(picture); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        c.hide();
        picture->startAnimating();
        expectStill(0);
        c.show();
        expectStepping();

        // Hidden while it steps, as the recording indicator is once the button is let go.
        c.hide();
        advance(1.0 / 3);
        expectStill(2);
        c.show();
        // The next case's expectStill(0) requires the picture to be on frames[0] again once it has
        // been restarted while hidden.
        picture->stopAnimating();
        EXPECT_FALSE(picture->isAnimating());
    }
}

}  // namespace
