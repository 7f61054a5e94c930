#pragma once

#include "platform/media/MovieFrame.h"
#include "platform/media/PacketQueue.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVRational;

namespace platform {

class HlsRestarts;

// Demuxes and decodes one media file or http(s) address with FFmpeg for a player pane.
//
// It has a reading side (readPacket, seekInput: the demuxer) and a decoding side (decode,
// drainDecoders, restartDecoding: the codecs, the converter and the resampler); each is driven
// from one thread at a time, and the two may run at once on two threads. Open, close and the
// whole-batch calls (decodeFrames, seek, resumeAfter) use both sides. The snapshot getters
// (duration, start time, positions, end flag, usable streams) may be read from any thread.
class MediaDecoder {
public:
    // The duration of media whose container gives none (the largest single-precision value).
    static constexpr double kUnknownDuration = 3.4028234663852886e38;

    MediaDecoder();
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // Polled during blocking input (open, read, seek); true aborts it.
    void setInterruptCallback(std::function<bool()> callback);

    // The audio format frames are made in (the audio output's); set before open.
    void setAudioFormat(int sampleRate, int channels);
    // Off: audio packets are skipped (a pane with video that plays no sound files none).
    void setDecodeAudio(bool on) { decodeAudio_ = on; }
    // Codec threads; 0 lets FFmpeg choose.
    void setCodecThreads(int count) { codecThreads_ = count; }
    void setDisableDeinterlacing(bool disable) { disableDeinterlacing_ = disable; }

    // False with a reason on failure. Only http and https addresses go to the network; a path
    // without a scheme, or with "file", is local; every other scheme fails.
    bool openFile(const std::string& path, std::string* error = nullptr);
    void closeFile();
    // Marks every stream unusable at once, ahead of a close queued behind running work.
    void markClosed();

    static bool isNetworkPath(const std::string& path);
    bool isNetwork() const { return isNetworkPath(path_); }
    const std::string& path() const { return path_; }

    bool validVideo() const { return validVideo_; }
    bool validAudio() const { return validAudio_; }
    int subtitleStreamsCount() const { return subtitleStreams_; }
    int selectedSubtitleStream() const { return -1; }

    double duration() const { return duration_; }
    double startTime() const { return startTime_; }
    // Where the earliest of the streams in use starts (the sound may start before the pictures);
    // reading from the start begins there.
    double earliestStart() const { return earliestStart_; }
    double position() const { return position_; }
    bool isEOF() const { return eof_; }
    // The last read failed before the end (a dropped connection): the next batch reads on
    // from where it stopped.
    bool readFailed() const { return readFailed_; }
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }

    // YUV is taken only for planar 4:2:0 video; returns whether it was.
    bool setupVideoFrameFormat(VideoFrameFormat format);
    VideoFrameFormat videoFrameFormat() const { return frameFormat_; }

    // Reads and decodes until the decoded video (audio without video) exceeds minDuration or
    // reading fails.
    std::vector<MovieFrameRef> decodeFrames(double minDuration);
    // Lands on the keyframe at or before the target.
    void seek(double position);
    // Reads on after what was delivered up to the position (from the keyframe before it,
    // passing over what lies up to it).
    void resumeAfter(double position);

    // ---- the reading side ----
    enum class ReadResult { Packet, Skipped, End, Failed };
    // Reads the next packet of a stream in use into the entry (a Packet), with the seconds it
    // counts for; End at the end of the media, Failed when a read fails before it.
    ReadResult readPacket(PacketQueue::Entry* entry);
    // The stream whose timestamps lie behind the other's at the place read, by more than a clock
    // jump, is placed afresh level with it: its timestamps from there on go on as the other's.
    // True when one was moved (the pane would otherwise hold the other's packets for the lag).
    bool levelLaggingStream();
    // Moves the input to the keyframe at or before the position (the decoders are not told).
    void seekInput(double position);
    // Where the counted stream's packets have been read up to.
    double readPosition() const { return readPosition_; }

    // ---- the decoding side ----
    std::vector<MovieFrameRef> decode(const AVPacket* packet);
    // At the end of the input: what the codecs still hold, of the pictures at most that many (the
    // rest come with the next calls, while picturesHeld).
    std::vector<MovieFrameRef> drainDecoders(size_t mostPictures = std::numeric_limits<size_t>::max());
    // The input holds no more pictures: what the video codec still holds, at most that many.
    std::vector<MovieFrameRef> drainPictures(size_t mostPictures);
    // The drained video codec still holds pictures (from any thread).
    bool picturesHeld() const { return picturesDrained_ && picturesHeld_; }
    // The video codec has not given back all it holds since the last restart (from any thread).
    bool picturesToDrain() const;
    // Reading starts again elsewhere: the codecs forget what they hold, and frames ending at
    // or before dropUpTo are not delivered.
    void restartDecoding(double dropUpTo);
    // Pictures and sound the codecs have made since the open, delivered or passed over.
    unsigned long long framesDecoded() const { return framesDecoded_; }
    // Those handed out (not passed over as already delivered) since the open, and whether any
    // came since the last restart: bytes that decode to nothing new leave both still.
    unsigned long long framesDelivered() const { return framesDelivered_; }
    bool decodedSinceRestart() const { return framesDelivered_ != deliveredAtRestart_; }

    // Test hook: the decoder is inside a read that has waited several interruption polls and
    // a while.
    bool stalledInRead() const;
    // Test hook: https servers are trusted by the certificates in this file instead of the
    // system's (empty: the system's again).
    static void trustCertificatesForTest(const std::string& caFile);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::function<bool()> interrupt_;
    int sampleRate_ = 44100;
    int channels_ = 2;
    std::atomic<bool> decodeAudio_{true};
    int codecThreads_ = 0;
    bool disableDeinterlacing_ = false;
    std::atomic<VideoFrameFormat> frameFormat_{VideoFrameFormat::RGB};

    std::atomic<bool> validVideo_{false};
    // The video codec was told the input's end, and still holds pictures.
    std::atomic<bool> picturesDrained_{false};
    std::atomic<bool> picturesHeld_{false};
    std::atomic<bool> validAudio_{false};
    std::atomic<int> subtitleStreams_{0};
    std::atomic<double> duration_{0};
    std::atomic<double> startTime_{0};
    std::atomic<double> earliestStart_{0};
    std::atomic<double> position_{0};
    std::atomic<double> readPosition_{0};
    std::atomic<bool> eof_{false};
    std::atomic<int> frameWidth_{0};
    std::atomic<int> frameHeight_{0};
    std::atomic<bool> reading_{false};
    std::atomic<int> pollsInRead_{0};
    std::atomic<long long> readStarted_{0};   // steady clock ticks

    std::atomic<bool> readFailed_{false};
    std::atomic<unsigned long long> framesDecoded_{0};
    std::atomic<unsigned long long> framesDelivered_{0};
    std::atomic<unsigned long long> deliveredAtRestart_{0};

    // FFmpeg's own opener, which ours goes through; the open under way, the inputs it has
    // opened (playlists, segments), and whether it went past its bounds (everything stops).
    int (*libraryOpen_)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
    int (*libraryClose_)(AVFormatContext*, AVIOContext*) = nullptr;
    // An HLS lesson whose clock restarts: its later parts' segments are read with their clock moved on.
    std::unique_ptr<HlsRestarts> restarts_;
    std::atomic<bool> inOpen_{false};
    std::atomic<int> opensInOpen_{0};
    std::atomic<bool> overBounds_{false};

    // An https input, its http layer watched for a redirect to plain http.
    AVFormatContext* secureInput_ = nullptr;

    static int interruptThunk(void* opaque);
    static int openThunk(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                         AVDictionary** options);
    int openWithinBounds(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                         AVDictionary** options);
    static int closeThunk(AVFormatContext* format, AVIOContext* input);
    std::string readPlaylist(AVFormatContext* format, const std::string& url);
    void findRestartsOfHls(Impl& impl);
    int refuseOpen();
    bool redirectedToPlainHttp() const;
    void startRead();
    double judgeRate(Impl& impl, bool* inOrder);
    static void setNetworkOptions(AVDictionary** options);
    bool endsTheMedia(int readResult) const;
    void resumeAfterReadError();
    void seekTo(double position);
    bool seekStream(int index, double position);
    void findKeyframeAtOrBefore(double target, bool keepSound);
    bool readToKeyframe(AVRational base, double target, double* first, bool keepSound);
    bool readToKeyframeHolding(AVRational base, double target, double* first, std::deque<PacketPtr>* sound,
                               int64_t partEnd = INT64_MAX);
    void seekInParts(double position);
    void placeSound(AudioFrame& frame, const AVFrame& decoded, AVRational base);
    void drainPictures(struct DecodeBatch& batch);
    void placePacket(AVPacket& packet);
    bool nextJumps(int side);
    void decodePacket(const AVPacket* packet, struct DecodeBatch& batch);
    void drain(struct DecodeBatch& batch);
    void receiveVideo(struct DecodeBatch& batch);
    void receiveAudio(struct DecodeBatch& batch);
};

}  // namespace platform
