#pragma once

#include "platform/media/player/HlsSegments.h"
#include "platform/media/player/KeptPlaylists.h"
#include "platform/media/player/PacketQueue.h"
#include "platform/media/player/TsParts.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVDictionary;
struct AVFormatContext;
struct AVInputFormat;
struct AVIOContext;
struct AVPacket;
struct AVRational;

namespace platform {

class HlsRestarts;
class LookInput;

// The reading side of a player pane's media (the demuxer): opens a file or an http(s) address
// within bounds (the inputs an open makes, a playlist's bytes, the network's options), reads the
// packets of the streams in use and places them on a clock that runs on (restarted parts, a
// stream whose clock jumps alone, one that lags the other), and seeks the input.
//
// Driven from one thread at a time; the snapshot getters (duration, start times, where packets
// were read up to, the end and failure flags, a stalled read) may be read from any thread.
class MediaReader {
public:
    enum class ReadResult { Packet, Skipped, End, Failed };
    static constexpr double kUnknownDuration = 3.4028234663852886e38;
    // A seek waits for the look beside playback at most this many polls (some 3 s), then goes by
    // the share of the bytes read.
    static constexpr int kLookWaitPolls = 60;

    MediaReader();
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    void setInterruptCallback(std::function<bool()> callback) { interrupt_ = std::move(callback); }
    void setDecodeAudio(bool on) { decodeAudio_ = on; }

    // Opens the input and reads its streams' information; false with a reason. Only http and
    // https addresses go to the network; a path without a scheme, or with "file", is local.
    bool open(const std::string& path, std::string* error);
    // From any thread (a seek may open the input afresh meanwhile).
    bool isOpen() const { return open_; }
    AVFormatContext* format() const { return format_; }
    void close();
    static bool isNetworkPath(const std::string& path);
    bool isNetwork() const { return isNetworkPath(path_); }
    const std::string& path() const { return path_; }

    // The streams in use (-1: none): only their packets are read. Where the lesson starts and its
    // duration are known from here on (a restarted MPEG-TS lesson's, once its parts are: a file's
    // are looked for here, a network address's beside playback, see lookBeside).
    void useStreams(int video, int audio, int artwork);
    // Playback has started: the parts of a restarted MPEG-TS lesson at a network address are
    // looked for beside it, on an input of their own, at the lowest priority (from any thread).
    // Until they are known its duration stays ahead of what was read, and a seek waits for them.
    void lookBeside();
    // Whether no look beside playback is still under way or waiting to be taken (for tests: the
    // look runs in real time, whatever the test's clock does).
    bool lookSettled() const { return !lookWanted_ || lookDone_; }
    // How many times a seek that waits for the look asks for the interruption, a step apart,
    // before it seeks without the look's result.
    void setLookWaitPolls(int polls) { lookWaitPolls_ = polls; }
    // The pictures a second judged from the first pictures' timestamps (0: unknown); *inOrder:
    // none of them reordered. The packets read for it are read again first.
    double judgeRate(bool* inOrder);
    void setPictureRate(double picturesASecond);

    double duration() const { return duration_; }
    // Whether the duration is the lesson's as far as can be told before reading on (a restarted
    // lesson's is an estimate until its look is taken).
    bool durationSettled() const { return durationSettled_; }
    double startTime() const { return startTime_; }
    double earliestStart() const { return earliestStart_; }
    double readPosition() const { return readPosition_; }
    bool isEOF() const { return eof_; }
    bool readFailed() const { return readFailed_; }
    // The input's end met before a single packet since the last seek (or the seek could not
    // open what holds its time): the seek found nothing, which is the end, not a stall.
    bool endFoundBySeek() const { return eof_ && !readSinceSeek_; }

    ReadResult readPacket(PacketQueue::Entry* entry);
    // shown: the time of the picture on screen. The time the sound was placed at (NaN: none was).
    double levelLaggingStream(double shown);
    // Moves the input to the keyframe at or before the position.
    void seekInput(double position);
    bool stalledInRead() const;
    static void trustCertificatesForTest(const std::string& caFile);

private:
    // The reading side's view of each stream's packets (pictures, sound): where the last ended,
    // where it stood against the other's last, and what its timestamps are moved by.
    struct PacketClock {
        double end = NAN;
        double last = NAN;
        double relation = NAN;
        int64_t offset = 0;
        // The other stream restarted by this much here: so does this one where its clock restarts.
        double restartBy = NAN;
    };

    AVFormatContext* openInput(const std::string& url, const AVInputFormat* kind, const char* protocols);
    static int interruptThunk(void* opaque);
    static int openThunk(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                         AVDictionary** options);
    int openWithinBounds(AVFormatContext* format, AVIOContext** input, const char* url, int flags,
                         AVDictionary** options);
    void handOnPictureSetup(AVPacket& packet);
    int openOne(AVFormatContext* format, AVIOContext** input, const char* url, int flags, AVDictionary** options,
                bool* atStart);
    int openDecrypted(AVFormatContext* format, AVIOContext** input, const std::string& inner, int flags,
                      AVDictionary** options);
    static int closeThunk(AVFormatContext* format, AVIOContext* input);
    static void closeMeasured(AVIOContext** input);
    void findRestartsOfHls();
    int refuseOpen(bool look = false);
    bool redirectedToPlainHttp() const;
    static bool leftHttps(const char* url, AVIOContext* input);
    void watchRedirects();
    static void setNetworkOptions(AVDictionary** options);
    void startRead();
    int readFrame(AVPacket* packet);
    bool endsTheMedia(int readResult) const;
    int sideOf(int streamIndex) const;
    void placePacket(AVPacket& packet);
    bool nextJumps(int side);
    void seekTo(double position);
    bool seekStream(int index, double position);
    void findKeyframeAtOrBefore(double target, bool keepSound);
    bool readToKeyframe(AVRational base, double target, double* first, bool keepSound);
    bool readToKeyframeHolding(AVRational base, double target, double* first, std::deque<PacketPtr>* sound,
                               int64_t partEnd = INT64_MAX);
    void seekInParts(double position);
    void refreshDuration();
    void runLook(double pictureLength);
    void takeLook(bool wait);
    void stopLook();
    static int lookInterruptThunk(void* opaque);
    std::vector<TsParts::Part> lookAt(AVFormatContext* format, double pictureLength) const;
    void seekBySegments(double position);
    void seekByShare(double position);
    bool reopenAt(size_t segment);

    std::string path_;
    std::function<bool()> interrupt_;
    AVFormatContext* format_ = nullptr;
    std::atomic<bool> open_{false};
    // An https input, its http layer watched for a redirect to plain http.
    AVFormatContext* secureInput_ = nullptr;
    // FFmpeg's own opener, which ours goes through; the open under way, the inputs it has
    // opened (playlists, segments), and whether it went past its bounds (everything stops).
    int (*libraryOpen_)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
    int (*libraryClose_)(AVFormatContext*, AVIOContext*) = nullptr;
    // An HLS lesson whose clock restarts: its later parts' segments are read with their clock moved on.
    std::unique_ptr<HlsRestarts> restarts_;
    // A lesson in fragmented MP4 segments, whose seeks open it afresh from a segment; where its
    // first segment starts (seconds), and the playlist such an open reads (a data address).
    HlsSegments segments_;
    double segmentsStart_ = 0;
    std::string ownPlaylist_;
    // The playlists the open read, each once, read again from here.
    KeptPlaylists playlists_;
    std::atomic<bool> inOpen_{false};
    std::atomic<int> opensInOpen_{0};
    std::atomic<bool> overBounds_{false};

    int videoStream_ = -1;
    int audioStream_ = -1;
    int artworkStream_ = -1;
    double fps_ = 25;
    std::atomic<bool> decodeAudio_{true};
    // The keyframe a seek found and the packets read after it, read again first.
    std::deque<PacketPtr> held_;
    PacketClock packetClocks_[2];
    // Where the first picture read since the open or the last seek lies (NaN: none yet).
    double firstPicture_ = NAN;
    // The pictures' parameter sets last handed to the decoder with a packet (empty: none since the
    // open or the last seek).
    std::string handedSetup_;
    TsParts parts_;
    // The look beside playback: its thread, whether it has begun, found (what) and been taken, and
    // the flag that stops it. The timing stream's id, by which the look's input names it.
    std::mutex lookMutex_;
    std::condition_variable lookDoneChanged_;
    std::thread lookThread_;
    std::atomic<bool> lookWanted_{false};
    std::atomic<bool> lookBegun_{false};
    std::atomic<bool> lookDone_{false};
    std::vector<TsParts::Part> lookFound_;   // under lookMutex_
    std::atomic<bool> lookTaken_{false};
    std::atomic<bool> stopLook_{false};
    std::atomic<double> pictureLength_{0};
    // The look's own context and input while it reads (its opens are told apart by the
    // context), whether one was refused, the input format the open settled on, and how long a
    // seek waits for it.
    std::atomic<AVFormatContext*> lookContext_{nullptr};
    std::atomic<LookInput*> lookInput_{nullptr};
    std::atomic<bool> lookRefused_{false};
    const AVInputFormat* lookKind_ = nullptr;
    std::atomic<int> lookWaitPolls_{kLookWaitPolls};
    int timingId_ = -1;
    double containerDuration_ = 0;
    // The furthest the counted stream was read to: up to there the restarts are known as read.
    double furthestRead_ = 0;
    // The byte of the packet read furthest on (0: none yet).
    int64_t furthestByte_ = 0;
    int64_t fileSize_ = 0;
    std::atomic<bool> durationSettled_{true};

    std::atomic<double> duration_{0};
    std::atomic<double> startTime_{0};
    std::atomic<double> earliestStart_{0};
    std::atomic<double> readPosition_{0};
    std::atomic<bool> eof_{false};
    std::atomic<bool> readFailed_{false};
    // Whether a packet was read since the last seek (so, before any seek).
    std::atomic<bool> readSinceSeek_{true};
    bool seekFoundNothing_ = false;
    std::atomic<bool> reading_{false};
    std::atomic<int> pollsInRead_{0};
    std::atomic<long long> readStarted_{0};   // steady clock ticks
};

}  // namespace platform
