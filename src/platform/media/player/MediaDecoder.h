#pragma once

#include "platform/media/player/FrameDecoder.h"
#include "platform/media/player/MediaReader.h"
#include "platform/media/player/MovieFrame.h"
#include "platform/media/player/PacketQueue.h"

#include <atomic>
#include <functional>
#include <limits>
#include <string>
#include <vector>

struct AVPacket;

namespace platform {

// Demuxes and decodes one media file or http(s) address with FFmpeg for a player pane.
//
// It has a reading side (MediaReader: readPacket, seekInput) and a decoding side (FrameDecoder:
// decode, drainDecoders, restartDecoding); each is driven from one thread at a time, and the two
// may run at once on two threads. Open, close and the whole-batch calls (decodeFrames, seek,
// resumeAfter) use both sides. The snapshot getters (duration, start time, positions, end flag,
// usable streams) may be read from any thread.
class MediaDecoder {
public:
    // The duration of media whose container gives none (the largest single-precision value).
    static constexpr double kUnknownDuration = MediaReader::kUnknownDuration;

    MediaDecoder();
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // Polled during blocking input (open, read, seek); true aborts it.
    void setInterruptCallback(std::function<bool()> callback);

    // The audio format frames are made in (the audio output's); set before open.
    void setAudioFormat(int sampleRate, int channels);
    // Off: audio packets are skipped (a pane with video that plays no sound files none).
    void setDecodeAudio(bool on);
    // Codec threads; 0 lets FFmpeg choose.
    void setCodecThreads(int count) { decoder_.setCodecThreads(count); }
    void setDisableDeinterlacing(bool disable) { disableDeinterlacing_ = disable; }

    // False with a reason on failure. Only http and https addresses go to the network; a path
    // without a scheme, or with "file", is local; every other scheme fails.
    bool openFile(const std::string& path, std::string* error = nullptr);
    void closeFile();
    // Marks every stream unusable at once, ahead of a close queued behind running work.
    void markClosed();

    static bool isNetworkPath(const std::string& path) { return MediaReader::isNetworkPath(path); }
    bool isNetwork() const { return reader_.isNetwork(); }
    const std::string& path() const { return reader_.path(); }

    bool validVideo() const { return decoder_.validVideo(); }
    bool validAudio() const { return decoder_.validAudio(); }
    int subtitleStreamsCount() const { return decoder_.subtitleStreams(); }
    int selectedSubtitleStream() const { return -1; }

    double duration() const { return reader_.duration(); }
    bool durationSettled() const { return reader_.durationSettled(); }
    // Whether a seek is clamped by the reading side: a restarted lesson's duration may grow by the
    // restarts the seek itself learns at its target.
    bool clampsSeeks() const { return reader_.clampsSeeks(); }
    double startTime() const { return reader_.startTime(); }
    // Where the earliest of the streams in use starts (the sound may start before the pictures);
    // reading from the start begins there.
    double earliestStart() const { return reader_.earliestStart(); }
    double position() const { return decoder_.position(); }
    bool isEOF() const { return reader_.isEOF(); }
    bool endFoundBySeek() const { return reader_.endFoundBySeek(); }
    bool lookSettled() const { return reader_.lookSettled(); }
    // Polls a seek waits for the look without its progress, and in all (for tests).
    void setLookWaitPolls(int polls, int mostPolls = MediaReader::kLookMostWaitPolls)
    {
        reader_.setLookWaitPolls(polls, mostPolls);
    }
    // The last read failed before the end (a dropped connection): the next batch reads on
    // from where it stopped.
    bool readFailed() const { return reader_.readFailed(); }
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }

    // YUV is taken only for planar 4:2:0 video; returns whether it was.
    bool setupVideoFrameFormat(VideoFrameFormat format);
    VideoFrameFormat videoFrameFormat() const { return decoder_.videoFrameFormat(); }

    // Reads and decodes until the decoded video (audio without video) exceeds minDuration or
    // reading fails.
    std::vector<MovieFrameRef> decodeFrames(double minDuration);
    // Lands on the keyframe at or before the target.
    void seek(double position);
    // Reads on after what was delivered up to the position (from the keyframe before it,
    // passing over what lies up to it).
    void resumeAfter(double position);

    // ---- the reading side ----
    using ReadResult = MediaReader::ReadResult;
    // Reads the next packet of a stream in use into the entry (a Packet), with the seconds it
    // counts for; End at the end of the media, Failed when a read fails before it.
    ReadResult readPacket(PacketQueue::Entry* entry);
    // The stream whose timestamps lie behind the other's at the place read, by more than a clock
    // jump, is placed afresh: the sound just ahead of the picture on screen (its time given, or the
    // first read when none is shown yet), the pictures level with the sound (the pane would
    // otherwise hold the other's packets for the lag). The time of the picture the sound was placed
    // against (NaN: no sound was).
    double levelLaggingStream(double shown);
    // Moves the input to the keyframe at or before the position (the decoders are not told).
    void seekInput(double position);
    // Playback has started: what a restarted lesson's parts need is looked for beside it, where
    // the open did not (from any thread).
    void lookBeside() { reader_.lookBeside(); }
    // Where the counted stream's packets have been read up to.
    double readPosition() const { return reader_.readPosition(); }

    // ---- the decoding side ----
    std::vector<MovieFrameRef> decode(const AVPacket* packet);
    // At the end of the input: what the codecs still hold, of the pictures at most that many (the
    // rest come with the next calls, while picturesHeld).
    std::vector<MovieFrameRef> drainDecoders(size_t mostPictures = std::numeric_limits<size_t>::max());
    // The input holds no more pictures: what the video codec still holds, at most that many.
    std::vector<MovieFrameRef> drainPictures(size_t mostPictures);
    // The drained video codec still holds pictures (from any thread).
    bool picturesHeld() const { return decoder_.picturesHeld(); }
    // The video codec has not given back all it holds since the last restart (from any thread).
    bool picturesToDrain() const { return decoder_.picturesToDrain(); }
    // Reading starts again elsewhere: the codecs forget what they hold, and frames ending at
    // or before dropUpTo are not delivered.
    void restartDecoding(double dropUpTo);
    // Pictures and sound the codecs have made since the open, delivered or passed over.
    unsigned long long framesDecoded() const { return decoder_.framesDecoded(); }
    // Those handed out (not passed over as already delivered) since the open, and whether any
    // came since the last restart: bytes that decode to nothing new leave both still.
    unsigned long long framesDelivered() const { return decoder_.framesDelivered(); }
    bool decodedSinceRestart() const { return decoder_.decodedSinceRestart(); }

    // Test hook: the decoder is inside a read that has waited several interruption polls and
    // a while.
    bool stalledInRead() const { return reader_.stalledInRead(); }
    // Test hook: https servers are trusted by the certificates in this file instead of the
    // system's (empty: the system's again).
    static void trustCertificatesForTest(const std::string& caFile) { MediaReader::trustCertificatesForTest(caFile); }

private:
    bool opened() const { return reader_.isOpen(); }
    bool usable() const { return opened() && (validVideo() || validAudio()); }
    void resumeAfterReadError();

    MediaReader reader_;
    FrameDecoder decoder_;
    bool disableDeinterlacing_ = false;
    std::atomic<int> frameWidth_{0};
    std::atomic<int> frameHeight_{0};
};

}  // namespace platform
