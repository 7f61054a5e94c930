#include "support/AppHarness.h"
#include "support/HostileCacheEntries.h"
#include "support/PeakMemory.h"

#include "BuildPaths.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimScript.h"

#include "platform/media/audio/AmrCodec.h"
#include "platform/base/AppPaths.h"
#include "platform/base/FileIo.h"
#include "platform/base/KeyFileCache.h"
#include "platform/net/TransferLimits.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/Value.h"
#include "platform/base/RunLoop.h"
#include "platform/media/audio/AudioDeviceChoice.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/media/audio/AudioSession.h"
#include "platform/media/audio/CafFile.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/media/audio/PcmAudio.h"
#include "platform/media/audio/WaveFile.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "timetable/VoiceClipFetch.h"
#include "timetable/VoiceView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using namespace platform;

namespace {

const std::string kClip = std::string(SCHOOL_SIM_GENERATED_DIR) + "/voice/clip-5s.amr";
constexpr const char* kClipPath = "files/voice/a1b2.amr";
// The sample clip as the simulator serves it from its generated files.
constexpr const char* kSamplePath = "files/voice/clip-5s.amr";

// The longest clip a player holds, in seconds.
constexpr int kLongest = 600;

// 16-bit mono silence at a rate, as WAVE and as the recorder's CAF.
std::string waveAt(int rate, size_t samples)
{
    return WaveFile::write(PcmAudio{rate, 1, std::vector<int16_t>(samples, 0)});
}

std::string cafAt(const std::string& folder, double rate, size_t samples)
{
    CafFile caf(folder + "/clip.caf");
    std::vector<int16_t> silence(samples, 0);
    if (!caf.create(rate, 1) || !caf.append(silence.data(), silence.size()) || !caf.finish()) return {};
    return FileIo::read(caf.path()).value_or("");
}

// Well-formed AMR of `count` 12.2 kbit/s frames (32 bytes each, 20 ms of sound each).
std::string amrOfFrames(size_t count)
{
    std::string amr = "#!AMR\n";
    amr.reserve(amr.size() + count * 32);
    for (size_t i = 0; i < count; ++i) {
        amr.push_back('\x3C');
        for (int b = 1; b < 32; ++b) amr.push_back(static_cast<char>((i * 37 + static_cast<size_t>(b) * 11) & 0xFF));
    }
    return amr;
}

bool silent(const std::vector<float>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

class VoiceViewTest : public AppHarness {
protected:
    void boot() override { ScreenHarness::boot(); }
    void SetUp() override
    {
        AppHarness::SetUp();
        device = std::make_shared<NullAudioDevice>(8000, 1);
        AudioMixer::shared().setDevice(device);
        AudioSession::shared().reset();
        screen = make<ViewController>();
        showScreen(screen);
        clip = FileIo::read(kClip).value_or("");
        ASSERT_FALSE(clip.empty());
    }
    void TearDown() override
    {
        AudioPlayer::setWorkerForTest(nullptr);
        screen.reset();
        AudioOutput::shared().reset();
        AudioSession::shared().reset();
        AppHarness::TearDown();
    }

    VoiceView& addVoice(const Value& note, double y = 100)
    {
        auto voice = make<VoiceView>(Rect{10, y, 300, 32});
        screen->view()->addSubview(voice);
        voice->loadData(note);
        return *voice;
    }
    Value note(const std::string& path = kClipPath, Value seconds = Value(5))
    {
        Value n = Value::dict({{"id", 1}, {"voiceRecordUrl", schoolUrl() + path}});
        if (!seconds.isAbsent()) n.set("voiceRecordTime", seconds);
        return n;
    }
    void serveClip(const std::string& path = kClipPath)
    {
        sim().http().script(path, schoolsim::SimScript::replyWith(schoolsim::SimReply::text(clip, "audio/amr")));
    }
    // A tap on the bubble, on its left part (the label lies beside it), and what it set off
    // (the fetch, the player made off the loop) done.
    void tapBubble(VoiceView& voice)
    {
        pressBubble(voice);
        ASSERT_TRUE(pumpUntil([this] { return settled(); }));
    }
    // The tap alone.
    void pressBubble(VoiceView& voice)
    {
        Window::layoutAll();
        Rect f = voice.screenFrame();
        tap(Point{f.x + 20, f.y + 15});
    }
    bool settled() const
    {
        return VoiceClipFetch::shared().underWay() == 0 && AudioPlayer::preparationsUnderWay() == 0 &&
               repliesHandled();
    }
    // A task posted now runs: the loop is not held.
    bool loopTurns()
    {
        bool ran = false;
        RunLoop::main().post([&ran] { ran = true; });
        return pumpUntil([&ran] { return ran; });
    }
    bool playing(VoiceView& voice) const
    {
        return voice.isPlay() && !voice.imgPlay()->isHidden() && voice.imgPlay()->isAnimating() &&
               voice.imgStop()->isHidden();
    }
    bool idle(VoiceView& voice) const
    {
        return !voice.isPlay() && voice.imgPlay()->isHidden() && !voice.imgStop()->isHidden();
    }

    std::shared_ptr<NullAudioDevice> device;
    std::shared_ptr<ViewController> screen;
    std::string clip;
};

TEST_F(VoiceViewTest, AClipIsFetchedOnceKeptUnderItsFileNameAndPlayedDecoded)
{
    serveClip();
    VoiceView& voice = addVoice(note());
    EXPECT_EQ(voice.timeLabel()->text(), "5s");
    tapBubble(voice);
    EXPECT_TRUE(playing(voice));
    EXPECT_EQ(requestsTo(kClipPath).size(), 1u);
    EXPECT_EQ(KeyFileCache::shared().get("a1b2.amr", platform::TransferLimits::kVoiceClipBytes), clip);

    // The device gets the decoded samples (both compared from their first sound on).
    std::optional<std::string> wav = amrDataToWavData(clip);
    ASSERT_TRUE(wav);
    std::optional<PcmAudio> pcm = WaveFile::read(*wav);
    ASSERT_TRUE(pcm);
    std::vector<float> decoded;
    for (int16_t sample : pcm->samples) decoded.push_back(sample / 32768.0f);
    std::vector<float> played = device->pull(8000);
    auto loud = [](float s) { return s != 0.0f; };
    auto p = std::find_if(played.begin(), played.end(), loud);
    auto d = std::find_if(decoded.begin(), decoded.end(), loud);
    ASSERT_NE(p, played.end());
    ASSERT_NE(d, decoded.end());
    int compared = 0;
    for (; p != played.end() && d != decoded.end() && compared < 2000; ++p, ++d, ++compared)
        ASSERT_NEAR(*p, *d, 1e-3) << compared;
    EXPECT_GT(compared, 1000);

    // Another address ending in the same file name plays from the cache.
    tapBubble(voice);
    VoiceView& other = addVoice(note("files/other/a1b2.amr"), 200);
    tapBubble(other);
    EXPECT_TRUE(playing(other));
    EXPECT_TRUE(requestsTo("files/other/a1b2.amr").empty());
    EXPECT_EQ(requestsTo(kClipPath).size(), 1u);
    EXPECT_FALSE(silent(device->pull(800)));
}

TEST_F(VoiceViewTest, PlaybackEndsAfterTheStatedLengthOrASecondTap)
{
    serveClip();
    VoiceView& voice = addVoice(note());
    tapBubble(voice);
    advance(4.9);
    EXPECT_TRUE(playing(voice));
    advance(0.1);
    EXPECT_TRUE(idle(voice));

    // Two taps: stopped at the second, the sound with it.
    tapBubble(voice);
    EXPECT_FALSE(silent(device->pull(800)));
    tapBubble(voice);
    EXPECT_TRUE(idle(voice));
    EXPECT_TRUE(silent(device->pull(800)));
}

// On the null device the program falls back to without a sound card, a note plays its length
// of time, the clip being pulled as it goes.
TEST_F(VoiceViewTest, OnTheProgramsNullDeviceANotePlaysItsLength)
{
    ASSERT_FALSE(useAudioDevice(false));
    serveClip();
    VoiceView& voice = addVoice(note());
    tapBubble(voice);
    for (int step = 0; step < 490; ++step) advance(0.01);
    EXPECT_TRUE(playing(voice));
    ASSERT_NE(voice.audioPlayer(), nullptr);
    EXPECT_TRUE(voice.audioPlayer()->isPlaying());
    advance(0.1);
    EXPECT_TRUE(idle(voice));
    // What it played went nowhere, and nothing of it is kept: a program left running without a
    // sound card would otherwise grow by what it plays.
    auto programs = std::dynamic_pointer_cast<NullAudioDevice>(AudioMixer::shared().device());
    ASSERT_NE(programs, nullptr);
    EXPECT_TRUE(programs->takePlayed().empty());
}

TEST_F(VoiceViewTest, AClipRestartedWithinItsLengthPlaysItsFullLength)
{
    serveClip();
    VoiceView& voice = addVoice(note());
    tapBubble(voice);
    tapBubble(voice);
    advance(3);
    tapBubble(voice);
    advance(4);   // 7 s: the first playback's stop (at 5 s) was dropped with it
    EXPECT_TRUE(playing(voice));
    advance(1);
    EXPECT_TRUE(idle(voice));
}

TEST_F(VoiceViewTest, AMissingOrZeroLengthStopsOnTheNextPass)
{
    serveClip();
    KeyFileCache::shared().set("a1b2.amr", clip);
    for (Value seconds : {Value(), Value(0), Value("0")}) {
        SCOPED_TRACE(seconds.toText());
        VoiceView& voice = addVoice(note(kClipPath, seconds));
        pressBubble(voice);   // a cached clip: the stop is set at the tap
        EXPECT_TRUE(voice.isPlay());
        advance(0);
        EXPECT_TRUE(idle(voice));
        voice.removeFromSuperview();
    }
}

TEST_F(VoiceViewTest, AFailedDownloadPlaysNothingKeepsNothingAndIsAskedAgain)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
    } cases[] = {
        {"404", [this] { replyStatus(kClipPath, 404); }},
        {"dropped", [this] { dropConnection(kClipPath); }},
    };
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fail();
        VoiceView& voice = addVoice(note());
        tapBubble(voice);
        asked = requestsTo(kClipPath).size();
        EXPECT_GE(asked, 1u);
        EXPECT_TRUE(playing(voice));   // the playing state until the stop
        EXPECT_TRUE(silent(device->pull(800)));
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(tipText(), "");
        EXPECT_FALSE(KeyFileCache::shared().has("a1b2.amr", platform::TransferLimits::kVoiceClipBytes));
        advance(5);
        EXPECT_TRUE(idle(voice));
        sim().http().clearScripts();
        serveClip();
        tapBubble(voice);
        EXPECT_GT(requestsTo(kClipPath).size(), asked);
        EXPECT_TRUE(KeyFileCache::shared().has("a1b2.amr", platform::TransferLimits::kVoiceClipBytes));
        tapBubble(voice);
        KeyFileCache::shared().remove("a1b2.amr");
        voice.removeFromSuperview();
    }
}

// What a damaged data folder holds where a clip is kept is no clip: it is dropped, the clip
// is fetched again and plays, and nothing of it is read whole, nor waited on by the loop.
TEST_F(VoiceViewTest, AKeptClipThatIsNoClipIsFetchedAgain)
{
    const std::string kept = KeyFileCache::shared().pathForKey("a1b2.amr");
    size_t asked = 0;
    for (const HostileCacheEntry& entry : hostileCacheEntries()) {
        SCOPED_TRACE(entry.what);
        serveClip();
        ASSERT_TRUE(entry.make(kept));
        const long peakBefore = peakMemoryBytes();
        VoiceView& voice = addVoice(note());
        pressBubble(voice);
        EXPECT_TRUE(loopTurns());
        ASSERT_TRUE(pumpUntil([this] { return settled(); }));
        EXPECT_EQ(requestsTo(kClipPath).size(), ++asked);
        EXPECT_TRUE(FileIo::readAtMost(kept, clip.size()) == clip);
        ASSERT_NE(voice.audioPlayer(), nullptr);
        EXPECT_TRUE(voice.audioPlayer()->isPlaying());
        if (kMemoryBoundsChecked) {
            EXPECT_LE(peakMemoryBytes() - peakBefore, kHostileEntryPeakBytes);
        }
        tapBubble(voice);
        voice.removeFromSuperview();
    }
}

TEST_F(VoiceViewTest, StopVoiceStopsEveryClipAndReloadingKeepsTheState)
{
    KeyFileCache::shared().set("a1b2.amr", clip);
    VoiceView& first = addVoice(note());
    VoiceView& second = addVoice(note(kClipPath, Value(12)), 200);
    tapBubble(first);
    tapBubble(second);
    // A row reused for another note while playing keeps showing it plays.
    first.loadData(note(kClipPath, Value(7)));
    EXPECT_TRUE(playing(first));
    EXPECT_EQ(first.timeLabel()->text(), "7s");

    NoticeCenter::shared().post(VoiceView::kStopNotice);
    EXPECT_TRUE(idle(first));
    EXPECT_TRUE(idle(second));
    EXPECT_TRUE(silent(device->pull(800)));
    first.loadData(note());
    EXPECT_TRUE(idle(first));
}

// Clips a server or an earlier run left that would take the program down: rates no sound
// device takes are refused (no sound, no message), a clip longer than ten minutes plays its
// first ten, and all of it is read and converted off the run loop, from the server and from
// the cache after a restart alike.
TEST_F(VoiceViewTest, HostileClipsAreRefusedOrCutAndReadOffTheLoop)
{
    struct Case {
        const char* name;
        std::string bytes;
        double seconds;   // what plays; 0: refused
    };
    const Case cases[] = {
        {"WAVE at 1 Hz (20 KB)", waveAt(1, 10000), 0},
        {"CAF at 1 Hz (20 KB)", cafAt(AppPaths::dataDir(), 1, 10000), 0},
        // 43 minutes in 4.16 MB, under the voice clips' 4 MiB ceiling.
        {"AMR of 130,000 frames", amrOfFrames(130000), kLongest},
    };
    // What a player of the longest clip holds at most: its own 8 kHz mono samples and as many
    // converted for the 8 kHz mono device.
    const size_t mostSamples = 2 * size_t{kLongest} * 8000;
    for (bool restarted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (restarted ? ", cached, after a restart" : ", from the server"));
            ASSERT_FALSE(c.bytes.empty());
            const std::string path = "files/voice/hostile-" + std::to_string(&c - cases) + ".amr";
            if (restarted) {
                // A new screen on a reset loop, with the cache the first run left on disk.
                sim().http().clearScripts();
                replyStatus(path, 404);
                screen.reset();
                RunLoop::main().reset(true);
                screen = make<ViewController>();
                showScreen(screen);
            } else {
                sim().http().script(path, schoolsim::SimScript::replyWith(schoolsim::SimReply::text(c.bytes, "audio/amr")));
            }
            // The clip goes to a worker the test holds; the loop turns and the view shows it
            // plays meanwhile. A clip read on the loop would be done with, none handed over.
            std::vector<std::function<void()>> held;
            AudioPlayer::setWorkerForTest([&held](std::function<void()> work) { held.push_back(std::move(work)); });
            VoiceView& voice = addVoice(note(path, Value(5)));
            pressBubble(voice);
            ASSERT_TRUE(pumpUntil([&] { return !held.empty() || settled(); }));
            ASSERT_EQ(held.size(), 1u) << "the clip was read on the loop";
            EXPECT_EQ(AudioPlayer::preparationsUnderWay(), 1u);
            EXPECT_TRUE(loopTurns());
            EXPECT_TRUE(playing(voice));
            AudioPlayer::setWorkerForTest(nullptr);
            std::thread(std::move(held.front())).join();
            held.clear();
            ASSERT_TRUE(pumpUntil([this] { return settled(); }));

            EXPECT_EQ(KeyFileCache::shared().get(VoiceView::cacheKey(path), platform::TransferLimits::kVoiceClipBytes), c.bytes) << "kept as it came";
            EXPECT_EQ(requestsTo(path).size(), 1u) << "fetched once, by the first run";
            if (c.seconds == 0) {
                EXPECT_EQ(voice.audioPlayer(), nullptr);
                EXPECT_TRUE(silent(device->pull(800)));
            } else {
                ASSERT_NE(voice.audioPlayer(), nullptr);
                EXPECT_EQ(voice.audioPlayer()->duration(), c.seconds);
                EXPECT_LE(voice.audioPlayer()->samplesHeld(), mostSamples);
                EXPECT_TRUE(voice.audioPlayer()->isPlaying());
            }
            EXPECT_EQ(shownAlert(), nullptr);
            EXPECT_EQ(tipText(), "");
            EXPECT_TRUE(playing(voice));
            advance(5);
            EXPECT_TRUE(idle(voice));
            voice.removeFromSuperview();
        }
    }
}

// A server that sends the clip slowly holds neither the window nor the stop: the loop turns
// (taps land, the window's drawing runs), taps meanwhile fetch nothing more, and once the clip
// is whole it plays, is kept, and stops after its length counted from then.
TEST_F(VoiceViewTest, ATrickledClipLeavesTheWindowWorkingAndPlaysOnceWhole)
{
    sim().http().script(kSamplePath, schoolsim::SimScript::partialThenStall(clip.size() / 2));
    VoiceView& voice = addVoice(note(kSamplePath));
    VoiceView& other = addVoice(note(kClipPath), 200);
    pressBubble(voice);
    ASSERT_TRUE(pumpUntil([this] { return sim().http().stalledCount(kSamplePath) == 1; }));
    EXPECT_TRUE(playing(voice));
    EXPECT_TRUE(loopTurns());

    // Input reaches another clip, which plays and is drawn playing; taps on the loading one
    // (stop, play) start no fetch.
    serveClip();
    const uint64_t generation = View::displayGeneration();
    pressBubble(other);
    ASSERT_TRUE(pumpUntil([&] { return other.audioPlayer() != nullptr; }));
    EXPECT_TRUE(playing(other));
    EXPECT_GT(View::displayGeneration(), generation) << "marked for the window to draw";
    pressBubble(other);
    pressBubble(voice);
    EXPECT_TRUE(idle(voice));
    pressBubble(voice);
    EXPECT_TRUE(playing(voice));
    pumpFor(100);
    EXPECT_EQ(requestsTo(kSamplePath).size(), 1u);
    EXPECT_EQ(VoiceClipFetch::shared().underWay(), 1u);
    EXPECT_FALSE(KeyFileCache::shared().has("clip-5s.amr", platform::TransferLimits::kVoiceClipBytes)) << "nothing kept of a part";
    advance(6);   // past the clip's length: its stop waits for the clip
    EXPECT_TRUE(playing(voice));

    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([this] { return settled(); }));
    EXPECT_EQ(KeyFileCache::shared().get("clip-5s.amr", platform::TransferLimits::kVoiceClipBytes), clip);
    ASSERT_NE(voice.audioPlayer(), nullptr);
    EXPECT_FALSE(silent(device->pull(8000)));
    advance(4.9);
    EXPECT_TRUE(playing(voice));
    advance(0.1);
    EXPECT_TRUE(idle(voice));
}

}  // namespace
