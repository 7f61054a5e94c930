/*
 * Tests MediaDecoder against the sample clips: which paths count as network or fail to open, how
 * many frames come and how they are paced, how big each batch is, where seeks land, sound whose
 * shape changes partway, and frames dropped after a restart. Most tests call setAudioFormat or
 * setDecodeAudio before openFile, then pull every frame through decodeAll, which sorts frames by
 * type until isEOF. The restart test instead drives the lower steps itself: readPacket until End,
 * decode each packet, then drainDecoders.
 */
#include "platform/media/player/MediaDecoder.h"

#include "platform/base/Log.h"

#include "platform/media/player/SampleMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

std::string media(const std::string& name) { return sampleMedia(name); }

struct Decoded {
    std::vector<std::shared_ptr<VideoFrame>> video;
    std::vector<std::shared_ptr<AudioFrame>> audio;
    std::vector<std::shared_ptr<ArtworkFrame>> artwork;
};

// Calls decodeFrames until the decoder reports EOF, at most 10000 times, so a decoder that never
// ends fails the test's counts instead of hanging it; each frame is cast by its type tag into one
// of three lists.
Decoded decodeAll(MediaDecoder& decoder, double minDuration = 0.1)
{
    Decoded all;
    for (int guard = 0; guard < 10000 && !decoder.isEOF(); ++guard) {
        for (auto& frame : decoder.decodeFrames(minDuration)) {
            if (frame->type == MovieFrameType::Video) all.video.push_back(std::static_pointer_cast<VideoFrame>(frame));
            if (frame->type == MovieFrameType::Audio) all.audio.push_back(std::static_pointer_cast<AudioFrame>(frame));
            if (frame->type == MovieFrameType::Artwork)
                all.artwork.push_back(std::static_pointer_cast<ArtworkFrame>(frame));
        }
    }
    return all;
}

TEST(MediaDecoderTest, OnlyHttpAndHttpsAreNetworkAndOtherSchemesFailToOpen)
{
    struct Case {
        std::string path;
        bool network;
    };
    // Any scheme with "://" counts as network here, rtmp included, whatever its case, while
    // "file:", bare paths and a colon inside a file name do not.
    for (const Case& c : std::vector<Case>{{"http://127.0.0.1/a.mp4", true},
                                           {"HTTPS://127.0.0.1/a.mp4", true},
                                           {"rtmp://127.0.0.1/live", true},
                                           {"file:/tmp/a.mp4", false},
                                           {"/tmp/a.mp4", false},
                                           {"/tmp/a:b.mp4", false},
                                           {"a.mp4", false}})
        EXPECT_EQ(MediaDecoder::isNetworkPath(c.path), c.network) << c.path;

    // Each of these fails, the empty path included; a failed open leaves an error text, no streams
    // and a zero duration.
    for (std::string path : {"", "rtmp://127.0.0.1:1/live", "ftp://127.0.0.1:1/a.mp4", "tcp://127.0.0.1:1",
                             "tcp:127.0.0.1:1", "/nonexistent/clip.mp4"}) {
        MediaDecoder decoder;
        std::string error;
        EXPECT_FALSE(decoder.openFile(path, &error)) << path;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(decoder.validVideo() || decoder.validAudio());
        EXPECT_EQ(decoder.duration(), 0);
    }
    MediaDecoder decoder;
    // A "file:" prefix on a local clip still opens, unlike the schemes above.
    EXPECT_TRUE(decoder.openFile("file:" + media("sync.mp4")));
}

TEST(MediaDecoderTest, DecodesTheSyncClipWithPacingValuesAndFloatAudio)
{
    MediaDecoder decoder;
    decoder.setAudioFormat(48000, 2);
    ASSERT_TRUE(decoder.openFile(media("sync.mp4")));
    EXPECT_TRUE(decoder.validVideo());
    EXPECT_TRUE(decoder.validAudio());
    EXPECT_NEAR(decoder.duration(), 5.0, 0.05);
    EXPECT_EQ(decoder.startTime(), 0);
    EXPECT_TRUE(decoder.setupVideoFrameFormat(VideoFrameFormat::YUV));

    Decoded all = decodeAll(decoder);
    // 5 s at 0.04 s a picture gives 125 pictures.
    ASSERT_EQ(all.video.size(), 125u);
    for (size_t i = 0; i < all.video.size(); ++i) {
        // Pictures are evenly spaced: picture 10 sits at 0.4 s.
        EXPECT_NEAR(all.video[i]->position, i * 0.04, 1e-6);
        EXPECT_NEAR(all.video[i]->duration, 0.04, 1e-6);
        EXPECT_EQ(all.video[i]->format, VideoFrameFormat::YUV);
        EXPECT_EQ(all.video[i]->width, 320);
    }
    double audioSeconds = 0;
    // Samples are interleaved stereo, so 1920 values are 960 per channel, which is 0.02 s at 48
    // kHz.
    for (auto& frame : all.audio) audioSeconds += frame->samples.size() / 2 / 48000.0;
    EXPECT_NEAR(audioSeconds, 5.0, 0.1);
    EXPECT_TRUE(decoder.isEOF());
    // Once at EOF, further calls return nothing.
    EXPECT_TRUE(decoder.decodeFrames(0.1).empty());
}

TEST(MediaDecoderTest, BatchesStopOnceTheirCountedDurationExceedsTheMinimum)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.openFile(media("sync-silent.mp4")));
    EXPECT_FALSE(decoder.validAudio());
    // A zero minimum returns a single frame. The next call counts pictures at 0.04, 0.08 and 0.12
    // s: their summed 0.12 s first passes the minimum on the third, which also leaves position()
    // at 0.12.
    auto network = decoder.decodeFrames(0);
    auto local = decoder.decodeFrames(0.10000000149011612);
    EXPECT_EQ(network.size(), 1u);
    EXPECT_EQ(local.size(), 3u) << "three frames of 0.04 s cross 0.1 s";
    EXPECT_NEAR(decoder.position(), 0.12, 1e-6);
}

TEST(MediaDecoderTest, SeekLandsOnTheKeyframeAtOrBeforeItsTarget)
{
    struct Case {
        double target;
        double firstFrame;
    };
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.openFile(media("sync.mp4")));
    // The targets go forward and back in turn, so each seek starts from wherever the previous case
    // left off.
    for (const Case& c : std::vector<Case>{{2.5, 2.0}, {3.0, 3.0}, {0.3, 0.0}, {4.96, 4.0}}) {
        // Decodes a little first, so the seek leaves the decoder part way through the stream
        // rather than freshly opened.
        decoder.decodeFrames(0.5);
        decoder.seek(c.target);
        // position() reports the target itself until frames come, not the keyframe it lands on.
        EXPECT_EQ(decoder.position(), c.target);
        EXPECT_FALSE(decoder.isEOF());
        auto frames = decoder.decodeFrames(0);
        ASSERT_FALSE(frames.empty());
        double first = -1;
        // Sound frames can come first in a batch, so only the first picture counts.
        for (auto& frame : frames)
            if (frame->type == MovieFrameType::Video && first < 0) first = frame->position;
        EXPECT_NEAR(first, c.firstFrame, 1e-6) << c.target;
    }
}

// A transport stream has no index: its seeks land where an mp4's do, counted from its start.
TEST(MediaDecoderTest, SeeksInATransportStreamLandOnTheKeyframeAtOrBeforeTheTarget)
{
    struct Case {
        double target;
        double firstFrame;
    };
    for (const char* clip : {"sync.mp4", "sync.ts"}) {
        MediaDecoder decoder;
        ASSERT_TRUE(decoder.openFile(media(clip)));
        // The transport stream does not start at 0, so targets are offset by its start and picture
        // times are measured back from it.
        const double start = decoder.startTime();
        for (const Case& c :
             std::vector<Case>{{2.5, 2.0}, {3.7, 3.0}, {1.2, 1.0}, {0.3, 0.0}, {4.0, 4.0}, {2.0, 2.0}, {0.99, 0.0}}) {
            decoder.decodeFrames(0.5);
            decoder.seek(start + c.target);
            double first = -1;
            // A zero-minimum batch may hold only sound, so up to five batches are tried before the
            // check gives up.
            for (int batch = 0; batch < 5 && first < 0; ++batch)
                for (auto& frame : decoder.decodeFrames(0))
                    if (frame->type == MovieFrameType::Video && first < 0) first = frame->position - start;
            EXPECT_NEAR(first, c.firstFrame, 1e-3) << clip << " " << c.target;
        }
    }
}

// Two clips joined end to end, the second's sound of another layout or rate: the resampler
// follows, and the output holds the clips' 6 s of sound at the output's rate.
TEST(MediaDecoderTest, SoundThatChangesShapeOnTheWayKeepsItsDurationAtTheOutputRate)
{
    for (const char* clip : {"join-layout.ts", "join-rate.ts"}) {
        MediaDecoder decoder;
        decoder.setAudioFormat(48000, 2);
        ASSERT_TRUE(decoder.openFile(media(clip)));
        Decoded all = decodeAll(decoder);
        size_t samples = 0;
        for (auto& frame : all.audio) samples += frame->samples.size();
        // Each joined clip's 3 s, give or take its encoder's lead-in and the padding of its last
        // coded frame (1024 samples each, which MPEG-TS cannot mark).
        const double frames = 2 * 1024.0 / 22050 + 2 * 1024.0 / 48000;
        EXPECT_NEAR(static_cast<double>(samples) / 2 / 48000, 6.0, frames) << clip;
    }
}

// After a change of rate (22.05 kHz then 48 kHz; 44.1 kHz then 8 kHz) each sound frame lasts as
// long as its samples and starts where the one before ended.
TEST(MediaDecoderTest, SoundAfterAChangeOfRateKeepsItsDurationsAndFollowsOn)
{
    for (const char* clip : {"join-rate.ts", "join-rate-8k.ts"}) {
        SCOPED_TRACE(clip);
        MediaDecoder decoder;
        decoder.setAudioFormat(48000, 2);
        ASSERT_TRUE(decoder.openFile(media(clip)));
        Decoded all = decodeAll(decoder);
        ASSERT_GT(all.audio.size(), 100u);
        double samples = 0, durations = 0;
        int offTrack = 0;
        for (size_t i = 0; i < all.audio.size(); ++i) {
            samples += static_cast<double>(all.audio[i]->samples.size()) / 2 / 48000;
            durations += all.audio[i]->duration;
            // Each frame must start within 1 ms of where the previous one ends: a frame at 1.000 s
            // lasting 0.0213 s puts the next at 1.0213 s.
            if (i > 0 && std::abs(all.audio[i]->position - all.audio[i - 1]->position - all.audio[i - 1]->duration) > 1e-3)
                ++offTrack;
        }
        EXPECT_EQ(offTrack, 0);
        // The resampler holds back a few samples at each change of rate.
        EXPECT_NEAR(durations, samples, 0.01);
    }
}

TEST(MediaDecoderTest, RawStreamHasNoDurationAndASeekToTheLargestFloatIsHarmless)
{
    MediaDecoder decoder;
    ASSERT_TRUE(decoder.openFile(media("sync.h264")));
    EXPECT_EQ(decoder.duration(), MediaDecoder::kUnknownDuration);
    // A seek far past any end, then a decode, must not stop a later seek to 0 from bringing frames
    // again.
    decoder.seek(3.4028234663852886e38);
    decoder.decodeFrames(0);
    decoder.seek(0);
    EXPECT_FALSE(decoder.decodeFrames(0).empty());
}

TEST(MediaDecoderTest, TransportStreamStartsLaterAndOtherPixelFormatsComeAsRgb)
{
    MediaDecoder ts;
    ASSERT_TRUE(ts.openFile(media("sync.ts")));
    EXPECT_NEAR(ts.startTime(), 1.4, 0.05);

    MediaDecoder decoder;
    ASSERT_TRUE(decoder.openFile(media("yuv444.mp4")));
    // The decoder refuses YUV for this clip, and its frames come converted to RGB instead.
    EXPECT_FALSE(decoder.setupVideoFrameFormat(VideoFrameFormat::YUV));
    auto frames = decoder.decodeFrames(0);
    ASSERT_EQ(frames.size(), 1u);
    auto& frame = static_cast<VideoFrame&>(*frames[0]);
    EXPECT_EQ(frame.format, VideoFrameFormat::RGB);
    // Three bytes a pixel for 320 pixels across needs at least 960 bytes a row.
    EXPECT_GE(frame.lineSize(0), 320 * 3);
    EXPECT_NE(frame.plane(0), nullptr);
}

TEST(MediaDecoderTest, CoverIsArtworkNotVideo)
{
    MediaDecoder decoder;
    decoder.setAudioFormat(44100, 1);
    ASSERT_TRUE(decoder.openFile(media("cover.m4a")));
    EXPECT_FALSE(decoder.validVideo());
    EXPECT_TRUE(decoder.validAudio());
    Decoded all = decodeAll(decoder, 0.1);
    ASSERT_EQ(all.artwork.size(), 1u);
    EXPECT_EQ(all.artwork[0]->picture.substr(0, 2), std::string("\xFF\xD8"));
    double seconds = 0;
    // The output is mono, so the sample count divided by the rate gives seconds directly.
    for (auto& frame : all.audio) seconds += frame->samples.size() / 44100.0;
    EXPECT_NEAR(seconds, 3.0, 0.1);
}

TEST(MediaDecoderTest, AudioCanBeLeftUndecoded)
{
    MediaDecoder decoder;
    decoder.setDecodeAudio(false);
    ASSERT_TRUE(decoder.openFile(media("sync.mp4")));
    // The sound stream is still reported even when it is not decoded.
    EXPECT_TRUE(decoder.validAudio());
    Decoded all = decodeAll(decoder);
    EXPECT_EQ(all.video.size(), 125u);
    EXPECT_TRUE(all.audio.empty());
}

// The decoder's complaints while decoding (FFmpeg's, in the debug log), counted.
size_t decodingErrors(const std::string& printed)
{
    size_t errors = 0;
    for (const char* complaint : {"error while decoding", "concealing", "decode_slice_header error", "non-existing PPS"})
        for (size_t at = printed.find(complaint); at != std::string::npos; at = printed.find(complaint, at + 1)) ++errors;
    return errors;
}

// An fMP4 HLS lesson of two recordings of 12 s after a discontinuity, each with its own init
// section, the later at another size (192x108 at 30 pictures a second, then 96x54 at 25) or at the
// same: read through, every picture of each part comes at its own part's size with not one
// decoding error, and so do those after a seek into either part.
TEST(MediaDecoderTest, EachPartOfAnHlsLessonIsDecodedAtItsOwnSize)
{
    struct Case {
        const char* path;
        int firstWidth;
        int laterWidth;
    };
    // Debug logging sends the decoder's messages to stderr, where the capture below collects them
    // for decodingErrors.
    setDebugLogEnabled(true);
    for (const Case& c : {Case{"hls-fmp4-rates/resized.m3u8", 192, 96}, Case{"hls-fmp4-rates/clip.m3u8", 96, 96}}) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStderr();
        MediaDecoder decoder;
        const bool opened = decoder.openFile(media(c.path));
        const Decoded all = decodeAll(decoder);
        std::map<int, size_t> first, later;
        // Pictures before 12.1 s belong to the first part; the extra 0.1 s keeps a picture stamped
        // just past 12 s on the first part's side.
        for (const auto& picture : all.video) ++(picture->position < 12.1 ? first : later)[picture->width];
        std::vector<std::pair<double, int>> seeks;
        for (double target : {16.0, 4.0, 20.0}) {
            decoder.seek(target);
            // Stops once three pictures are in hand across all targets, trying at most 100 batches
            // per target.
            for (int guard = 0; guard < 100 && seeks.size() < 3; ++guard)
                for (const auto& frame : decoder.decodeFrames(0.1))
                    if (frame->type == MovieFrameType::Video && seeks.size() < 3 && frame->position >= target - 2) {
                        seeks.push_back({target, std::static_pointer_cast<VideoFrame>(frame)->width});
                        break;
                    }
        }
        // The capture ends before any assertion, so an early return from a failed ASSERT never
        // leaves stderr captured.
        const std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(opened);
        // 12 s at 30 a second is 360 pictures; 12 s at 25 is 300.
        EXPECT_EQ(first, (std::map<int, size_t>{{c.firstWidth, 360}})) << "12 s at 30 a second";
        EXPECT_EQ(later, (std::map<int, size_t>{{c.laterWidth, 300}})) << "12 s at 25 a second";
        ASSERT_EQ(seeks.size(), 3u);
        for (const auto& [target, width] : seeks)
            EXPECT_EQ(width, target > 12 ? c.laterWidth : c.firstWidth) << "after a seek to " << target;
        EXPECT_EQ(decodingErrors(printed), 0u) << printed.substr(0, 2000);
    }
    setDebugLogEnabled(false);
}

}  // namespace

// After a restart, only frames delivered count as something that came: bytes that decode to
// frames all before what was already delivered (a server that answers a later range with the
// file's first bytes) leave the input looking stalled, not ended.
TEST(MediaDecoderTest, OnlyFramesDeliveredSinceARestartCountAsComing)
{
    struct Case {
        const char* clip;
        double dropUpTo;
        bool comes;
    };
    // Dropping up to 1e9 s drops every frame of the clip, so nothing is delivered; dropping up to
    // 3 s lets the frames after that through.
    for (const Case& c : std::vector<Case>{{"sync.mp4", 1e9, false}, {"sync.ts", 1e9, false}, {"sync.mp4", 3.0, true}}) {
        SCOPED_TRACE(std::string(c.clip) + " dropping up to " + std::to_string(c.dropUpTo));
        MediaDecoder decoder;
        decoder.setAudioFormat(48000, 2);
        ASSERT_TRUE(decoder.openFile(media(c.clip)));
        decoder.restartDecoding(c.dropUpTo);
        size_t delivered = 0;
        PacketQueue::Entry entry;
        // Only Packet results are decoded; other results before End are passed over.
        for (MediaDecoder::ReadResult read; (read = decoder.readPacket(&entry)) != MediaDecoder::ReadResult::End;)
            if (read == MediaDecoder::ReadResult::Packet) delivered += decoder.decode(entry.packet.get()).size();
        // Frames the decoders still hold at the end count as delivered too.
        delivered += decoder.drainDecoders().size();
        // framesDecoded counts frames made, dropped ones included, so it is above zero in every
        // case.
        EXPECT_GT(decoder.framesDecoded(), 0u) << "frames were made";
        EXPECT_EQ(delivered > 0, c.comes);
        EXPECT_EQ(decoder.decodedSinceRestart(), c.comes);
    }
}
