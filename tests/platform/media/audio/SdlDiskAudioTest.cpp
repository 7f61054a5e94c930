#include "platform/base/FileIo.h"
#include "platform/base/RunLoop.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/media/audio/SdlAudioDevice.h"
#include "platform/media/audio/WaveFile.h"

#include "VoiceSignal.h"
#include "platform/base/TempFolder.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

using namespace platform;

namespace {

// SDL's "disk" driver stands in for the sound card: it reads the capture from one file and
// writes the playback to another, unpaced (no delay), at the 8000 Hz mono the device asks for.
class SdlDiskAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        setenv("SDL_DISKAUDIOFILE", (folder / "out.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILEIN", (folder / "in.raw").c_str(), 1);
        known = voiceSignal(4000);
        ASSERT_TRUE(FileIo::writeAtomically(folder / "in.raw",
                                            std::string_view(reinterpret_cast<const char*>(known.data()), known.size() * 2),
                                            false));
        RunLoop::main().reset(true);
        // The player panes' shared output keeps the last engine that played until another
        // replaces it: in a process running many tests (the sanitized shards) an earlier test's
        // player would otherwise play on into this device's file.
        AudioOutput::shared().reset();
    }
    void TearDown() override
    {
        AudioMixer::shared().setDevice(std::make_shared<NullAudioDevice>());
        for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIODELAY", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIOFILEIN"})
            unsetenv(name);
    }

    // Waits on a condition the device's thread signals; the guard only ends a hang.
    template <typename Condition>
    static bool waitFor(std::mutex& mutex, std::condition_variable& changed, Condition condition)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, hangGuard(std::chrono::seconds(60)), condition);
    }

    TempFolder folder;
    std::vector<int16_t> known;
};

TEST_F(SdlDiskAudioTest, ARecordingBeginsWithTheInputFileThenSilence)
{
    auto device = SdlAudioDevice::open(8000, 1);
    if (!device) GTEST_SKIP() << "SDL has no disk audio driver here";
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int16_t> captured;
    ASSERT_TRUE(device->openCapture([&](const int16_t* samples, size_t count) {
        std::lock_guard<std::mutex> lock(mutex);
        captured.insert(captured.end(), samples, samples + count);
        changed.notify_all();
    }));
    ASSERT_TRUE(waitFor(mutex, changed, [&] { return captured.size() >= known.size() + 2000; }));
    device->closeCapture();

    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(std::equal(known.begin(), known.end(), captured.begin()));
    EXPECT_TRUE(std::all_of(captured.begin() + static_cast<long>(known.size()), captured.end(),
                            [](int16_t s) { return s == 0; }));
}

TEST_F(SdlDiskAudioTest, APlayedClipsSamplesAppearInOrderInTheOutputFile)
{
    auto device = SdlAudioDevice::open(8000, 1);
    if (!device) GTEST_SKIP() << "SDL has no disk audio driver here";
    ASSERT_EQ(device->sampleRate(), 8000);
    ASSERT_EQ(device->channels(), 1);
    AudioMixer::shared().setDevice(device);

    auto player = AudioPlayer::withData(WaveFile::write(PcmAudio{8000, 1, known}));
    ASSERT_TRUE(player);
    player->play();
    // The clip source reports its end only when asked: look at it between short waits.
    const auto guard = std::chrono::steady_clock::now() + hangGuard(std::chrono::seconds(60));
    while (player->isPlaying() && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(player->isPlaying());
    AudioMixer::shared().setDevice(std::make_shared<NullAudioDevice>());
    device.reset();

    const auto out = FileIo::read(folder / "out.raw");
    ASSERT_TRUE(out.has_value());
    std::vector<float> written(out->size() / sizeof(float));
    std::memcpy(written.data(), out->data(), written.size() * sizeof(float));
    // Silence until the clip starts, and the clip starts with a sound.
    ASSERT_NE(known.front(), 0);
    auto start = std::find_if(written.begin(), written.end(), [](float s) { return s != 0.0f; });
    ASSERT_GE(written.end() - start, static_cast<long>(known.size()));
    for (size_t i = 0; i < known.size(); ++i)
        ASSERT_EQ(start[static_cast<long>(i)], known[i] / 32768.0f) << "sample " << i;
}

}  // namespace
