// The engine with streams apart at the same place in the input: sound whose timestamps lie
// behind or ahead of its pictures', and pictures that start seconds after the sound.
#include "platform/media/player/HeardSound.h"
#include "platform/media/player/PlayerEngineFixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace platform;
using namespace enginetest;

namespace {

// What a pane may hold: decoded pictures, and packets waiting to be decoded.
constexpr size_t kMostQueuedPictures = 4;
constexpr size_t kMostQueuedPacketBytes = 16 << 20;
// The largest packet of the small clips here (a key picture of 64x48): the read that reaches a
// bound may pass it by that much.
constexpr size_t kLargestPacket = 4 << 10;
// What the reader buffers of local media: it reads while what is buffered is short of the
// maximum, 0.4 s, so its last read passes that by less than one packet (a picture of the 25 fps
// clips here, 0.04 s), and the margin left below is more than a sum of seconds' rounding.
constexpr double kLocalMaximum = 0.4;
constexpr double kPicturePacket = 0.04;
constexpr double kReaderBound = kLocalMaximum + kPicturePacket - 1e-9;

class PlayerEngineLagTest : public PlayerEngineFixture {
protected:
    struct Held {
        size_t pictures = 0;
        size_t packetBytes = 0;
    };
    // Plays the pane for that long (or until it ends), noting the most it held.
    Held playFor(Pane& pane, double seconds)
    {
        Held most;
        for (int i = 0; i < static_cast<int>(seconds * 100) && pane.engine->playing(); ++i) {
            advance(0.01);
            most.pictures = std::max(most.pictures, pane.engine->queuedVideoFrames());
            most.packetBytes = std::max(most.packetBytes, pane.engine->queuedPacketBytes());
        }
        return most;
    }
};

// Sound 10 s and 20 s behind its pictures all through, and sound whose clock alone jumps back 8 s:
// the pictures wait as packets, never more than four decoded, and the sound is heard whole.
TEST_F(PlayerEngineLagTest, PicturesStayWithinTheirBoundWhileTheSoundLags)
{
    device->followClock(true);
    for (const char* clip : {"sound-behind-10s.ts", "sound-behind-20s.ts", "sound-jump-back.ts"}) {
        SCOPED_TRACE(clip);
        const double sound = decodedSound(media(clip)).seconds;
        ASSERT_GT(sound, 13);
        device->takePlayed();
        Pane& pane = open(media(clip));
        ASSERT_TRUE(pane.engine->hasVideo() && pane.engine->hasAudio());
        pane.engine->viewDidAppear();
        const Held most = playFor(pane, sound + 1);
        EXPECT_LE(most.pictures, kMostQueuedPictures);
        EXPECT_LE(most.packetBytes, kMostQueuedPacketBytes);
        EXPECT_GE(heardSeconds(device->takePlayed()), sound - 0.2);
        dropPanes();
    }
}

// Sound 10 s behind its pictures, with the packets' bound (made small here) reached before the lag is
// covered: the sound is placed afresh level with the picture on screen, so the pane holds no more
// than its bounds, goes on sounding (no silence over a second between its first and its last
// sound), and no picture stands for the lag.
TEST_F(PlayerEngineLagTest, PastThePacketBoundTheLaggingSoundIsPlacedAfresh)
{
    constexpr size_t kBound = 8 << 10;
    constexpr double kLag = 10;
    device->followClock(true);
    const double sound = decodedSound(media("sound-behind-10s.ts")).seconds;
    device->takePlayed();
    Pane& pane = open(media("sound-behind-10s.ts"));
    pane.engine->setMostPacketBytesForTest(kBound);
    pane.engine->viewDidAppear();
    const Held most = playFor(pane, sound + 12);
    EXPECT_FALSE(pane.engine->playing()) << "ended";
    EXPECT_LE(most.pictures, kMostQueuedPictures);
    EXPECT_GE(most.packetBytes, kBound) << "the bound was reached";
    EXPECT_LE(most.packetBytes, kBound + kLargestPacket);
    const std::vector<float> peaks = heardBlockPeaks(device->takePlayed());
    size_t first = peaks.size(), last = 0, silent = 0, longestSilence = 0, longestAt = 0;
    int heard = 0;
    for (size_t i = 0; i < peaks.size(); ++i) {
        if (peaks[i] <= 0.01f) {
            ++silent;
            continue;
        }
        ++heard;
        if (first < peaks.size() && silent > longestSilence) {
            longestSilence = silent;
            longestAt = i - silent;
        }
        first = std::min(first, i);
        last = i;
        silent = 0;
    }
    ASSERT_LT(first, peaks.size()) << "heard";
    EXPECT_LE(longestSilence * 0.01, 1.0) << "silent at " << longestAt * 0.01 << " s, heard from " << first * 0.01
                                          << " s to " << last * 0.01 << " s";
    EXPECT_GE(heard * 0.01, sound - 1.0);
    double longestPicture = 0;
    const auto& drawn = pane.host->drawn;
    for (size_t i = 1; i < drawn.size(); ++i) longestPicture = std::max(longestPicture, drawn[i].clock - drawn[i - 1].clock);
    EXPECT_LT(longestPicture, kLag / 2) << "no picture stands for the lag";
}

// Sound 10 s ahead of its pictures all through: it waits as packets until the pictures reach it,
// and is heard from then on, whole, the decoded sound within its bound.
TEST_F(PlayerEngineLagTest, SoundAheadOfItsPicturesIsHeardWhenThePicturesReachIt)
{
    device->followClock(true);
    const double sound = decodedSound(media("sound-ahead-10s.ts")).seconds;
    ASSERT_GT(sound, 15);
    Pane& pane = open(media("sound-ahead-10s.ts"));
    pane.engine->viewDidAppear();
    double mostSound = 0;
    Held most;
    for (int i = 0; i < 3000 && pane.engine->playing(); ++i) {
        const Held step = playFor(pane, 0.01);
        most.pictures = std::max(most.pictures, step.pictures);
        most.packetBytes = std::max(most.packetBytes, step.packetBytes);
        mostSound = std::max(mostSound, pane.engine->queuedAudioSeconds());
    }
    EXPECT_FALSE(pane.engine->playing()) << "ended";
    const std::vector<float> peaks = heardBlockPeaks(device->takePlayed());
    size_t first = 0;
    while (first < peaks.size() && peaks[first] <= 0.01f) ++first;
    // The pictures start 0.1 s after play, and reach the sound 10 s later.
    EXPECT_NEAR(first * 0.01, 10.1, 0.15) << "heard from when the pictures reach it";
    int heard = 0;
    for (float peak : peaks) heard += peak > 0.01f;
    EXPECT_GE(heard * 0.01, sound - 0.2);
    EXPECT_LE(most.pictures, kMostQueuedPictures);
    EXPECT_LE(most.packetBytes, kMostQueuedPacketBytes);
    EXPECT_LE(mostSound, kMostQueuedSoundSeconds);
}

// Pictures that start 3 s after the sound: the sound is heard from its first 0.1 s, and the first
// picture stands from then until the second's time, 3 s on.
TEST_F(PlayerEngineLagTest, PicturesLateAfterTheSoundLoseNoneOfItAndTheFirstStandsItsTime)
{
    device->followClock(true);
    Pane& pane = open(media("pictures-late-3s.mp4"));
    const double start = RecordingHost::clock();
    pane.engine->viewDidAppear();
    playFor(pane, 4.0);
    expectFirstSecondHeardFromItsStart(heardBlockPeaks(device->takePlayed()));
    const auto& drawn = pane.host->drawn;
    ASSERT_GE(drawn.size(), 2u);
    // Up at the first tick, and standing until the sound's 3 s and its own 40 ms are over.
    EXPECT_LE(drawn[0].clock - start, 0.1 + 0.01);
    EXPECT_NEAR(drawn[1].clock - start, 3.04, 0.05) << "the first picture stands";
}

// Flashing pictures whose sound (a tone at each flash) starts 10 s after them, where the open's
// look at the streams does not reach it: the clip opens with its sound, and each tone is heard
// with its flash, within the fill's window, a picture and a pull of the device.
TEST_F(PlayerEngineLagTest, SoundStartingLongAfterThePicturesIsHeardWithThem)
{
    device->followClock(true);
    Pane& pane = open(media("sound-late-10s.ts"));
    ASSERT_TRUE(pane.engine->hasVideo());
    ASSERT_TRUE(pane.engine->hasAudio()) << "opened with its sound";
    device->takePlayed();
    const double origin = RecordingHost::clock();
    pane.engine->viewDidAppear();
    std::vector<float> played;
    for (int i = 0; i < 2000 && pane.engine->playing(); ++i) {
        advance(0.01);
        const std::vector<float> more = device->takePlayed();
        played.insert(played.end(), more.begin(), more.end());
    }
    EXPECT_FALSE(pane.engine->playing()) << "ended";
    const auto& drawn = pane.host->drawn;
    ASSERT_FALSE(drawn.empty());
    // The flashes: the pictures at each whole second of the pictures' clock.
    std::vector<double> flashes;
    for (const auto& picture : drawn) {
        const double at = picture.position - drawn.front().position;
        if (std::fabs(at - std::round(at)) < 0.01) flashes.push_back(picture.clock - origin);
    }
    // The tones: where the sound turns loud after half a second of silence.
    std::vector<double> tones;
    double lastLoud = -1;
    for (size_t i = 0; i + 1 < played.size(); i += 2) {
        if (std::fabs(played[i]) <= 0.05f) continue;
        const double at = static_cast<double>(i / 2) / 48000;
        if (lastLoud < 0 || at - lastLoud > 0.5) tones.push_back(at);
        lastLoud = at;
    }
    EXPECT_EQ(tones.size(), 6u) << "a tone at each second from 10 s to 15 s";
    for (double tone : tones) {
        double nearest = 1e9;
        for (double flash : flashes)
            if (std::fabs(tone - flash) < std::fabs(nearest)) nearest = tone - flash;
        EXPECT_NEAR(nearest, 0, 0.1 + 0.04 + 0.01) << "the tone at " << tone << " s against its flash";
    }
}

// Without sound to read on to (a pane that plays none, a clip that has none), the packets read
// stay within the buffer's seconds (local media: 0.4 s) however many pictures wait decoded.
TEST_F(PlayerEngineLagTest, APaneWithoutSoundReadsNoFurtherThanItsBuffer)
{
    struct Case {
        const char* clip;
        bool audio;
    };
    for (const Case& c : std::vector<Case>{{"sync.mp4", false}, {"sync-silent.mp4", true}}) {
        SCOPED_TRACE(c.clip);
        Pane& pane = open(media(c.clip), c.audio);
        pane.engine->viewDidAppear();
        double most = 0;
        for (int i = 0; i < 200 && pane.engine->playing(); ++i) {
            advance(0.01);
            most = std::max(most, pane.engine->bufferedDuration());
        }
        EXPECT_LT(most, kReaderBound);
        dropPanes();
    }
}

// Holds the decoding side at the first packet it takes once a picture is queued (the codec has
// filled up and gives a picture for each packet), until released.
class TakeGate {
public:
    // On the decoding side.
    void atTake(const PlayerEngine& engine)
    {
        std::unique_lock lock(mutex_);
        if (open_ || holding_ || engine.queuedVideoFrames() == 0) return;
        holding_ = true;
        released_.wait(lock, [this] { return open_; });
    }
    bool holding()
    {
        std::lock_guard lock(mutex_);
        return holding_ && !open_;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool holding_ = false;
    bool open_ = false;
};

// The reader fills the buffer while the decoding side is inside a packet it took: that packet still
// counts, so once its picture is filed the buffer is within the reader's bound, not a picture past.
TEST_F(PlayerEngineLagTest, APacketBeingDecodedStillCountsWhileTheReaderFillsTheBuffer)
{
    struct Case {
        const char* clip;
        bool audio;
    };
    for (const Case& c : std::vector<Case>{{"sync.mp4", false}, {"sync-silent.mp4", true}}) {
        SCOPED_TRACE(c.clip);
        Pane& pane = open(media(c.clip), c.audio);
        auto gate = std::make_shared<TakeGate>();
        struct Opened {
            std::shared_ptr<TakeGate> gate;
            ~Opened() { gate->release(); }
        } openAtEnd{gate};
        pane.engine->setAfterTakeForTest([gate, engine = pane.engine.get()] { gate->atTake(*engine); });
        pane.engine->viewDidAppear();
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return gate->holding(); }));
        // The first tick shows the picture queued and asks the reader for more.
        RunLoop::main().advance(std::chrono::milliseconds(100));
        ASSERT_EQ(pane.host->drawn.size(), 1u);
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return pane.engine->readingSideIdle(); }));
        gate->release();
        settle();
        EXPECT_GT(pane.engine->bufferedDuration(), kLocalMaximum - kPicturePacket) << "the reader filled it";
        EXPECT_LT(pane.engine->bufferedDuration(), kReaderBound);
        pane.engine->pause();
        dropPanes();
    }
}

}  // namespace
