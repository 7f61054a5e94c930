// The movie player with lesson media over loopback HTTP: sound only through a stall, and slides
// with a voice.
#include "support/ScreenHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/player/MediaDecoder.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/media/player/SampleMedia.h"
#include "platform/ui/MovieOpener.h"
#include "platform/ui/MoviePlayerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"

#include <cmath>
#include <fstream>

using namespace platform;

namespace {

// Each test runs with a null audio device at 48 kHz stereo as the mixer's device, a freshly reset
// output and no shared opener, behind a plain root screen that the player is presented over.
class MoviePlayerLessonTest : public ScreenHarness {
protected:
    void SetUp() override
    {
        ScreenHarness::SetUp();
        device = std::make_shared<NullAudioDevice>(48000, 2);
        AudioMixer::shared().setDevice(device);
        AudioOutput::shared().reset();
        MovieOpener::setShared(nullptr);
        root = make<ViewController>();
        showScreen(root);
    }
    void TearDown() override
    {
        // Stalled reads are released before teardown so no decoder read is left waiting on the
        // server.
        sim().http().releaseStalls();
        device->followClock(false);
        AudioOutput::shared().reset();
        ScreenHarness::TearDown();
    }
    // Null whenever the visible screen is not the player.
    MoviePlayerViewController* player() const { return dynamic_cast<MoviePlayerViewController*>(visibleScreen()); }
    // Opens the clip the simulator serves and waits for its media.
    [[nodiscard]] bool openServed(const std::string& clip)
    {
        if (!MovieOpener::open(sim().baseUrl() + "files/media/" + clip, root.get())) return false;
        advance(ViewController::kPresentDuration);
        // Passes only when the player is shown, has finished opening, and ended up with a decoder.
        return player() && pumpUntil([&] { return !player()->engine().opening(); }) && player()->engine().hasDecoder();
    }
    void close()
    {
        tap(*player()->doneButton());
        advance(ViewController::kPresentDuration);
    }
    // One 10 ms step once the decoding has settled.
    [[nodiscard]] bool step()
    {
        // Fails if the decode queue never settles; otherwise moves the clock 10 ms.
        if (!pumpUntil([&] { return player()->engine().decodeQueueSettled(); })) return false;
        advance(0.01);
        return true;
    }
    std::shared_ptr<NullAudioDevice> device;
    std::shared_ptr<ViewController> root;
};

TEST_F(MoviePlayerLessonTest, SoundOnlyPlaysOnAfterAStallAndTakesTheSlider)
{
    device->followClock(true);
    for (const char* clip : {"tone.mp3", "tone.m4a"}) {
        SCOPED_TRACE(clip);
        std::ifstream file(sampleMedia(clip), std::ios::binary | std::ios::ate);
        const size_t size = static_cast<size_t>(file.tellg());
        // The server sends the first 15% of the file and then holds back: a 480000-byte file stops
        // after 72000 bytes.
        sim().http().script(std::string("files/media/") + clip, schoolsim::SimScript::partialThenStall(size * 15 / 100));
        ASSERT_TRUE(openServed(clip));
        const PlayerEngine& engine = player()->engine();
        // Up to 1000 steps, 10 s, for the starved player to start spinning.
        for (int i = 0; i < 1000 && !player()->isSpinning(); ++i) ASSERT_TRUE(step());
        ASSERT_TRUE(player()->isSpinning()) << "the stall starves it";

        sim().http().releaseStalls();
        // The rest comes in real time: time moves once each read has its bytes.
        for (int i = 0; i < 300 && player()->isSpinning(); ++i) {
            // Time moves only once each read has its bytes, so the virtual clock does not outrun
            // the real-time transfer.
            ASSERT_TRUE(pumpUntil([&] { return !engine.decoder()->stalledInRead(); }));
            ASSERT_TRUE(step());
        }
        EXPECT_FALSE(player()->isSpinning()) << "plays on within 3 s of the release";
        ASSERT_TRUE(engine.playing());

        // The slider's release in the middle moves it there.
        Slider& slider = *player()->positionSlider();
        const Rect track = slider.convertRect(slider.bounds(), nullptr);
        // The thumb's centre travels from half a thumb inside one end of the track to half a thumb
        // inside the other; this taps the middle of that range.
        tap(Point{track.x + Slider::kThumbSize / 2 + (track.width - Slider::kThumbSize) / 2, track.y + track.height / 2});
        for (int i = 0; i < 300 && std::fabs(engine.moviePosition() - 15) > 1; ++i) ASSERT_TRUE(step());
        EXPECT_NEAR(engine.moviePosition(), 15, 1);
        EXPECT_TRUE(engine.playing());
        close();
    }
}

TEST_F(MoviePlayerLessonTest, SlidesWithAVoiceAreHeardThroughout)
{
    device->followClock(true);
    for (const char* clip : {"slides-5s-tone.mp4", "slides-1s-tone.mp4"}) {
        SCOPED_TRACE(clip);
        ASSERT_TRUE(openServed(clip));
        // Clears what was played while opening, so only the steps below are measured.
        device->takePlayed();
        for (int i = 0; i < 2100; ++i) ASSERT_TRUE(step());
        EXPECT_FALSE(player()->engine().playing()) << "ended";
        const std::vector<float> played = device->takePlayed();
        int heard = 0;
        // 960 values are 480 stereo samples, 10 ms at 48 kHz; a window counts as heard when any
        // value exceeds 0.01.
        for (size_t from = 0; from + 960 <= played.size(); from += 960) {
            bool loud = false;
            for (size_t i = from; i < from + 960 && !loud; ++i) loud = std::fabs(played[i]) > 0.01f;
            heard += loud;
        }
        // At least 1900 heard windows, 19 s of the 21 s stepped.
        EXPECT_GE(heard * 0.01, 19.0);
        close();
    }
}

}  // namespace
