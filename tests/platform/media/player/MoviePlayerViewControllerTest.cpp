// The system movie player behind MovieOpener::open, playing one of the simulator's lesson
// videos over loopback HTTP.
#include "support/ScreenHarness.h"

#include "SchoolSim.h"
#include "platform/media/audio/AudioDeviceChoice.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/player/PlayerEngineFixture.h"
#include "platform/ui/MovieOpener.h"
#include "platform/ui/MoviePlayerViewController.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/ui/VideoSurface.h"
#include "platform/ui/Button.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>

using namespace platform;

namespace {

class MoviePlayerViewControllerTest : public ScreenHarness {
protected:
    void SetUp() override
    {
        ScreenHarness::SetUp();
        AudioMixer::shared().setDevice(std::make_shared<NullAudioDevice>(48000, 2));
        AudioOutput::shared().reset();
        MovieOpener::setShared(nullptr);
        root = make<ViewController>();
        showScreen(root);
    }
    void TearDown() override
    {
        AudioOutput::shared().reset();
        ScreenHarness::TearDown();
    }
    MoviePlayerViewController* player() const { return dynamic_cast<MoviePlayerViewController*>(visibleScreen()); }
    // Moves the clock in 10 ms steps, the decoding settled before each.
    [[nodiscard]] bool playFor(double secs)
    {
        for (int step = 0; step < static_cast<int>(secs * 100); ++step) {
            if (!pumpUntil([&] { return player()->engine().decodeQueueSettled(); })) return false;
            advance(0.01);
        }
        return true;
    }

    std::shared_ptr<ViewController> root;
};

TEST_F(MoviePlayerViewControllerTest, OpenPlaysAWebAddressFullScreenWithPlayPauseAPositionSliderAndDone)
{
    EXPECT_FALSE(MovieOpener::open("file:///tmp/lesson.mp4", root.get()));
    EXPECT_EQ(visibleScreen(), root.get()) << "refused in front of the player";

    const std::string address = sim().baseUrl() + "files/media/lesson-teacher.mp4";
    ASSERT_TRUE(MovieOpener::open(address, root.get()));
    advance(ViewController::kPresentDuration);
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->contentURL(), address);
    ASSERT_TRUE(pumpUntil([&] { return !player()->engine().opening(); }));
    ASSERT_TRUE(playFor(0.5));
    ASSERT_NE(player()->surface(), nullptr);
    EXPECT_EQ(player()->surface()->frame(), Rect({0, 0, MainScreen::bounds().width, MainScreen::bounds().height}));
    EXPECT_TRUE(player()->engine().playing());
    EXPECT_EQ(player()->playPauseButton()->currentBackgroundImage()->name(), "play-A");

    tap(*player()->playPauseButton());
    EXPECT_FALSE(player()->engine().playing());
    EXPECT_EQ(player()->playPauseButton()->currentBackgroundImage()->name(), "pause");
    tap(*player()->playPauseButton());
    EXPECT_TRUE(player()->engine().playing());

    // The slider seeks on release, to its share of the duration.
    Slider& slider = *player()->positionSlider();
    const Rect track = slider.convertRect(slider.bounds(), nullptr);
    const Point at{track.x + Slider::kThumbSize / 2 + (track.width - Slider::kThumbSize) / 2, track.y + track.height / 2};
    tap(at);
    ASSERT_TRUE(playFor(0.5));
    ASSERT_TRUE(pumpUntil([&] { return player()->engine().moviePosition() > 10; }));
    EXPECT_NEAR(player()->engine().moviePosition(), player()->engine().duration() / 2, 2);

    tap(*player()->doneButton());
    advance(ViewController::kPresentDuration);
    EXPECT_EQ(visibleScreen(), root.get());
}

// Sound that runs past the last picture, or changes its shape on the way: the player plays to
// the end and its button returns to play.
TEST_F(MoviePlayerViewControllerTest, ClipsWithLongerOrChangingSoundPlayToTheEndAndTheButtonReturnsToPlay)
{
    for (const char* clip : {"sound-longer.mp4", "join-layout.ts", "join-rate.ts"}) {
        SCOPED_TRACE(clip);
        ASSERT_TRUE(MovieOpener::open(sim().baseUrl() + "files/media/" + clip, root.get()));
        advance(ViewController::kPresentDuration);
        ASSERT_NE(player(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !player()->engine().opening(); }));
        ASSERT_TRUE(player()->engine().hasDecoder());
        ASSERT_TRUE(playFor(0.5));
        EXPECT_TRUE(player()->engine().playing());
        ASSERT_TRUE(playFor(7.5));
        EXPECT_FALSE(player()->engine().playing());
        EXPECT_EQ(player()->playPauseButton()->currentBackgroundImage()->name(), "pause");
        EXPECT_NEAR(player()->positionSlider()->value(), 1.0, 0.05);
        tap(*player()->doneButton());
        advance(ViewController::kPresentDuration);
        ASSERT_EQ(visibleScreen(), root.get());
    }
}

// Sound whose rate changes on the way is heard whole: as long as the decoder gives it, within
// one of its frames.
TEST_F(MoviePlayerViewControllerTest, SoundThatChangesRateIsHeardAsLongAsItDecodes)
{
    auto device = std::make_shared<NullAudioDevice>(48000, 2);
    AudioMixer::shared().setDevice(device);
    device->followClock(true);
    for (const char* clip : {"join-rate.ts", "join-rate-8k.ts"}) {
        SCOPED_TRACE(clip);
        const enginetest::SoundLength decoded = enginetest::decodedSound(sampleMedia(clip));
        ASSERT_TRUE(MovieOpener::open(sim().baseUrl() + "files/media/" + clip, root.get()));
        advance(ViewController::kPresentDuration);
        ASSERT_NE(player(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !player()->engine().opening(); }));
        device->takePlayed();
        ASSERT_TRUE(playFor(8.0));
        EXPECT_FALSE(player()->engine().playing());
        EXPECT_NEAR(enginetest::heardSeconds(device->takePlayed()), decoded.seconds, decoded.longestFrame);
        tap(*player()->doneButton());
        advance(ViewController::kPresentDuration);
        ASSERT_EQ(visibleScreen(), root.get());
    }
    device->followClock(false);
}

// Without a sound card the program plays on its null device: a sound-only resource goes through
// its time silently, its position following the sound pulled at the real rate, and no step of
// the loop finds it standing still while it plays (nothing pulled it: the engine would look at
// it a hundred times a second for ever).
TEST_F(MoviePlayerViewControllerTest, SoundOnlyPlaysThroughAtTheRealRateOnTheProgramsNullDevice)
{
    ASSERT_FALSE(useAudioDevice(false));
    ASSERT_TRUE(MovieOpener::open(sim().baseUrl() + "files/media/tone.mp3", root.get()));
    advance(ViewController::kPresentDuration);
    ASSERT_NE(player(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !player()->engine().opening(); }));
    ASSERT_TRUE(player()->engine().hasDecoder());
    ASSERT_FALSE(player()->engine().hasVideo());
    const double duration = player()->engine().duration();
    EXPECT_NEAR(duration, 30, 0.1);

    // The first tick starts the sound; from then on the position moves with each frame of it
    // played (an mp3 frame is 24 ms at 48 kHz), never standing longer.
    ASSERT_TRUE(playFor(0.2));
    ASSERT_TRUE(player()->engine().playing());
    int steps = 0, standing = 0, longestStanding = 0;
    double last = player()->engine().moviePosition();
    while (player()->engine().playing() && steps < 4000) {
        ASSERT_TRUE(playFor(0.01));
        ++steps;
        const double now = player()->engine().moviePosition();
        standing = now == last ? standing + 1 : 0;
        longestStanding = std::max(longestStanding, standing);
        last = now;
    }
    EXPECT_LE(longestStanding, 3) << "10 ms steps in a row in which the playing sound stood still";
    EXPECT_FALSE(player()->engine().playing());
    // It ends at the clip's length of virtual time, there.
    EXPECT_NEAR((steps + 20) * 0.01, duration, 0.25);
    EXPECT_NEAR(player()->positionSlider()->value(), 1.0, 0.01);
    tap(*player()->doneButton());
    advance(ViewController::kPresentDuration);
    EXPECT_EQ(visibleScreen(), root.get());
}

}  // namespace
