/*
 * Tests drive the shared audio output through a null device whose pull calls stand in for the
 * sound card asking for interleaved frames. Each test starts from a fresh main run loop, a 48 kHz
 * stereo null device in the shared mixer and a reset output, so no callback or play state carries
 * over from an earlier test. The tests check that frames are filled only while playing with a
 * callback, that an owner's clear removes only its own callback, that the output follows a device
 * swap, and that clearing is ordered against the device's pulling thread.
 */
#include "platform/base/RunLoop.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/audio/NullAudioDevice.h"

#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

namespace {

class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        device = std::make_shared<NullAudioDevice>(48000, 2);
        AudioMixer::shared().setDevice(device);
        AudioOutput::shared().reset();
    }
    void TearDown() override
    {
        // A test that fails before its own stopPulling would leave the device's thread pulling, so
        // it is stopped before the shared output is reset.
        device->stopPulling();
        AudioOutput::shared().reset();
    }

    // A callback that writes its sample value into every slot it is given.
    static AudioOutput::FillCallback constantFill(float value)
    {
        // The value is captured by copy, so the callback stays valid after this helper returns.
        return [value](float* data, int frames, int channels) {
            std::fill(data, data + frames * channels, value);
        };
    }

    std::shared_ptr<NullAudioDevice> device;
};

TEST_F(AudioOutputTest, FillsInterleavedFramesAtTheDevicesFormatOnlyWhilePlaying)
{
    AudioOutput& output = AudioOutput::shared();
    ASSERT_TRUE(output.activate());
    // A second activate on an output that is already active must still report success.
    ASSERT_TRUE(output.activate());   // stays set up
    device->setFormat(22050, 1);
    EXPECT_EQ(output.samplingRate(), 22050);
    EXPECT_EQ(output.numOutputChannels(), 1);
    // Back to stereo, so a pull of 4 frames returns 4 × 2 = 8 interleaved samples.
    device->setFormat(44100, 2);

    int askedFrames = 0, askedChannels = 0;
    output.setFillCallback([&](float* data, int frames, int channels) {
        askedFrames = frames;
        askedChannels = channels;
        // Writing each slot's index shows the layout: frame 0 is samples 0 and 1, frame 1 is
        // samples 2 and 3, and so on.
        for (int i = 0; i < frames * channels; ++i) data[i] = static_cast<float>(i);
    });
    EXPECT_EQ(device->pull(4), std::vector<float>(8, 0.0f)) << "not started: silence";

    output.play();
    EXPECT_EQ(device->pull(4), (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(askedFrames, 4);
    EXPECT_EQ(askedChannels, 2);

    output.pause();
    EXPECT_EQ(device->pull(3), std::vector<float>(6, 0.0f));
    output.play();
    output.clearFillCallback();
    EXPECT_EQ(device->pull(3), std::vector<float>(6, 0.0f)) << "playing without a callback: silence";
}

TEST_F(AudioOutputTest, AnOwnersClearLeavesAnotherOwnersCallback)
{
    AudioOutput& output = AudioOutput::shared();
    output.activate();
    int paneA = 0, paneB = 0;
    // The address of paneA is only an owner tag, compared by later clears.
    output.setFillCallback(constantFill(0.5f), &paneA);
    output.play();

    // A clear tagged with another owner returns false and leaves the callback, so the next pull is
    // still 0.5 on both channels.
    EXPECT_FALSE(output.clearFillCallback(&paneB));
    EXPECT_EQ(device->pull(1), std::vector<float>(2, 0.5f));
    EXPECT_TRUE(output.clearFillCallback(&paneA));
    EXPECT_FALSE(output.hasFillCallback());
    EXPECT_FALSE(output.clearFillCallback(&paneA));
}

TEST_F(AudioOutputTest, TheOutputMovesToANewDevice)
{
    AudioOutput& output = AudioOutput::shared();
    output.activate();
    output.setFillCallback(constantFill(0.25f));
    output.play();
    auto other = std::make_shared<NullAudioDevice>(8000, 1);
    // The old device's playback closes, and a 2-frame pull on the mono device yields 2 samples of
    // the callback's value.
    AudioMixer::shared().setDevice(other);
    EXPECT_FALSE(device->playbackOpen());
    EXPECT_EQ(other->pull(2), std::vector<float>(2, 0.25f));
    EXPECT_EQ(output.samplingRate(), 8000);
}

// Set and clear race the device's own thread: once a clear has returned no fill may run, and
// the cleared callback (with what it holds) goes away on the thread that cleared it.
TEST_F(AudioOutputTest, NoFillRunsAfterAClearReturnsAndTheCallbackDiesOnTheCallersThread)
{
    AudioOutput& output = AudioOutput::shared();
    output.activate();
    output.play();
    device->startPulling(64);

    // Counts a destruction that happens on any thread other than the one that made it.
    struct Held {
        std::atomic<int>* wrongThread;
        std::thread::id owner;
        ~Held()
        {
            if (std::this_thread::get_id() != owner) ++*wrongThread;
        }
    };
    std::atomic<int> wrongThread{0}, fillsAfterClear{0}, fills{0};
    std::atomic<bool> cleared{false};
    for (int round = 0; round < 200; ++round) {
        auto held = std::make_shared<Held>(Held{&wrongThread, std::this_thread::get_id()});
        cleared = false;
        const int before = fills;
        output.setFillCallback([held, &fills, &cleared, &fillsAfterClear](float* data, int frames, int channels) {
            if (cleared) ++fillsAfterClear;
            ++fills;
            std::fill(data, data + frames * channels, 0.0f);
        });
        // The callback's capture now holds the last reference, so the clear below must destroy
        // Held on this thread.
        held.reset();
        if (round % 20 == 0) {
            // Now and then wait for a fill, so that clears also meet a running callback.
            auto guard = std::chrono::steady_clock::now() + hangGuard();
            while (fills == before && std::chrono::steady_clock::now() < guard) std::this_thread::yield();
        }
        output.clearFillCallback();
        // This is set only after the clear returns, so a fill that sees it true ran after the
        // clear.
        cleared = true;
    }
    device->stopPulling();
    EXPECT_GT(fills.load(), 0);
    EXPECT_EQ(fillsAfterClear.load(), 0);
    EXPECT_EQ(wrongThread.load(), 0);
}

}  // namespace
