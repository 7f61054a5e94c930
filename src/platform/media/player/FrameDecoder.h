#pragma once

#include "platform/media/player/MovieFrame.h"

#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

struct AVBufferPool;
struct AVChannelLayout;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace platform {

// The decoding side of a player pane's media: the codecs of the streams in use, the converter to
// RGB and the resampler to the audio output's format. It takes packets as the reading side hands
// them over and makes frames placed on the streams' clocks, in spans where a clock jumped.
//
// Driven from one thread at a time; the snapshot getters (position, usable streams, counts,
// whether pictures are held) may be read from any thread.
class FrameDecoder {
public:
    // Frames made by one call or one batch of calls: until the counted stream's frames exceed
    // minDuration, and of the pictures at most mostPictures.
    struct Batch {
        std::vector<MovieFrameRef> frames;
        double counted = 0;
        double minDuration = 0;
        bool finished = false;
        size_t mostPictures = std::numeric_limits<size_t>::max();
        size_t pictures = 0;
    };

    FrameDecoder();
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    void setAudioFormat(int sampleRate, int channels);
    void setDecodeAudio(bool on) { decodeAudio_ = on; }
    void setCodecThreads(int count) { codecThreads_ = count; }

    // Chooses the input's first pictures and first sound that it can decode, and opens their
    // codecs and the resampler; false with a reason.
    bool open(AVFormatContext* format, std::string* error);
    void close();
    // Marks the streams opened usable once the whole open has gone well, and both unusable at
    // once (from any thread).
    void markOpen();
    void markClosed();
    int videoStream() const { return videoStream_; }
    int audioStream() const { return audioStream_; }
    int artworkStream() const { return artworkStream_; }
    int subtitleStreams() const { return subtitleStreams_; }
    bool validVideo() const { return validVideo_; }
    bool validAudio() const { return validAudio_; }
    // The container's picture rate, or 0 where it gives none to believe.
    double containerRate() const;
    // The pictures' rate judged from their timestamps (the container gave none), and whether
    // they came in order: the video codec opens again where that calls for other threads or
    // for each picture out as it comes. False when it cannot.
    bool takeJudgedRate(double picturesASecond, bool inOrder);
    void setPictureRate(double picturesASecond) { fps_ = picturesASecond; }
    int width() const;
    int height() const;

    bool setupVideoFrameFormat(VideoFrameFormat format);
    VideoFrameFormat videoFrameFormat() const { return frameFormat_; }

    void decode(const AVPacket* packet, Batch& batch);
    // At the end of the input: what the codecs still hold (once), then what the video codec holds.
    void drain(Batch& batch);
    void drainRest(Batch& batch);
    // The input holds no more pictures: what the video codec still holds.
    void drainPictures(Batch& batch);
    bool picturesHeld() const { return picturesDrained_ && picturesHeld_; }
    bool picturesToDrain() const { return validVideo_ && (!picturesDrained_ || picturesHeld_); }
    // Reading starts again elsewhere: the codecs forget what they hold, and frames ending at or
    // before dropUpTo are not delivered.
    void restart(double dropUpTo);

    // Where the last frame of the counted stream lies (or where a seek put it).
    double position() const { return position_; }
    void setPosition(double position) { position_ = position; }
    void resetCounts();
    unsigned long long framesDecoded() const { return framesDecoded_; }
    unsigned long long framesDelivered() const { return framesDelivered_; }
    bool decodedSinceRestart() const { return framesDelivered_ != deliveredAtRestart_; }

private:
    void receiveVideo(Batch& batch);
    void receiveAudio(Batch& batch);
    void placeSound(AudioFrame& frame, const AVFrame& decoded);
    int spanOf(double position, double lastEnd, int& own, int other, double otherEnd);
    AVFrame* convertToRgb(const AVFrame* decoded);
    bool fitResampler(const AVChannelLayout& layout, int sampleFormat, int rate);

    AVFormatContext* format_ = nullptr;   // the reading side's, while open (not while decoding)
    // The streams' time bases (numerator, denominator).
    int videoBase_[2] = {1, 1};
    int audioBase_[2] = {1, 1};
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    int videoStream_ = -1;
    int audioStream_ = -1;
    int artworkStream_ = -1;
    std::atomic<int> subtitleStreams_{0};
    AVFrame* frame_ = nullptr;
    SwsContext* scaler_ = nullptr;
    // RGB pictures come from a pool, as the codec's own do: a fresh multi-megabyte buffer for
    // every frame would be mapped, faulted in and unmapped again each time.
    AVBufferPool* rgbPool_ = nullptr;
    size_t rgbPoolSize_ = 0;
    SwrContext* resampler_ = nullptr;
    // What the resampler was set up to take; sound may change its layout, rate or sample
    // format on the way (joined streams), and the resampler is set up again when it does.
    struct ResamplerInput;
    std::unique_ptr<ResamplerInput> resamplerInput_;
    // Where the last sound frame ended (NaN after a restart), and the rate the demuxer times
    // sound packets by: the one the stream opened with.
    double soundEnd_ = std::numeric_limits<double>::quiet_NaN();
    int stampedRate_ = 0;
    // Where the last picture ended (NaN after a restart); the span each stream is in, and the
    // latest span begun.
    double pictureEnd_ = std::numeric_limits<double>::quiet_NaN();
    int pictureSpan_ = 0;
    int soundSpan_ = 0;
    int spans_ = 0;
    // After a failed read is taken up again: what was delivered up to here is not delivered twice.
    double deliveredUpTo_ = -1e300;
    double fps_ = 25;
    bool drained_ = false;

    int sampleRate_ = 44100;
    int channels_ = 2;
    int codecThreads_ = 0;
    std::atomic<bool> decodeAudio_{true};
    std::atomic<VideoFrameFormat> frameFormat_{VideoFrameFormat::RGB};
    std::atomic<bool> validVideo_{false};
    std::atomic<bool> validAudio_{false};
    // The video codec was told the input's end, and still holds pictures.
    std::atomic<bool> picturesDrained_{false};
    std::atomic<bool> picturesHeld_{false};
    std::atomic<double> position_{0};
    std::atomic<unsigned long long> framesDecoded_{0};
    std::atomic<unsigned long long> framesDelivered_{0};
    std::atomic<unsigned long long> deliveredAtRestart_{0};
};

}  // namespace platform
