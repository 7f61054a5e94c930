#pragma once

#include "platform/media/player/MediaDoor.h"
#include "platform/media/player/MediaSeeker.h"
#include "platform/media/player/PacketPlacer.h"
#include "platform/media/player/PacketQueue.h"
#include "platform/media/player/PartsLook.h"
#include "platform/media/player/TsParts.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

struct AVFormatContext;
struct AVPacket;

namespace platform {

// The reading side of a player pane's media (the demuxer): opens a file or an http(s) address
// through its door (MediaDoor: the bounds of the inputs an open makes, a playlist's bytes, the
// network's options), reads the packets of the streams in use and has them placed on a clock that
// runs on (PacketPlacer), learns a restarted lesson's parts (beside playback: PartsLook), and
// seeks the input (MediaSeeker).
//
// Driven from one thread at a time; the snapshot getters (duration, start times, where packets
// were read up to, the end and failure flags, a stalled read) may be read from any thread.
class MediaReader {
public:
    enum class ReadResult { Packet, Skipped, End, Failed };
    static constexpr double kUnknownDuration = 3.4028234663852886e38;
    // A seek waits for the look beside playback while it makes progress, until this many polls
    // (some 3 s) pass without, within a bound (PartsLook), then goes by the share of the bytes read.
    static constexpr int kLookWaitPolls = PartsLook::kWaitPolls;
    static constexpr int kLookMostWaitPolls = PartsLook::kMostWaitPolls;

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
    static bool isNetworkPath(const std::string& path) { return MediaDoor::isNetworkPath(path); }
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
    bool lookSettled() const { return look_.settled(); }
    int lookAnswersInARow() const { return look_.answersInARow(); }
    // How many times a seek that waits for the look asks for the interruption, a step apart,
    // while the look makes no progress, and in all, before it seeks without the look's result.
    void setLookWaitPolls(int polls, int mostPolls = kLookMostWaitPolls) { look_.setWaitPolls(polls, mostPolls); }
    // The pictures a second judged from the first pictures' timestamps (0: unknown); *inOrder:
    // none of them reordered. The packets read for it are read again first.
    double judgeRate(bool* inOrder);
    void setPictureRate(double picturesASecond);

    double duration() const { return duration_; }
    // Whether the duration is the lesson's as far as can be told before reading on (a restarted
    // lesson's is an estimate until its look is taken).
    bool durationSettled() const { return durationSettled_; }
    // Whether seeks are clamped here, not by the pane: in an MPEG-TS that may hold restarts the look
    // did not see, the duration grows by those a seek learns at its target before it is clamped.
    bool clampsSeeks() const { return tracksParts_; }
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
    double levelLaggingStream(double shown) { return placer_.levelLaggingStream(shown); }
    // Moves the input to the keyframe at or before the position.
    void seekInput(double position);
    // Where the last seek landed when that lies before its target: a target past the end of the
    // part its byte lay in (NaN: the seek went to its target).
    double landedAt() const { return landedAt_; }
    bool stalledInRead() const;
    static void trustCertificatesForTest(const std::string& caFile) { MediaDoor::trustCertificatesForTest(caFile); }

private:
    // The roles beside the reader reach its state: the reading's input, streams and packets held.
    friend class MediaSeeker;
    friend class PacketPlacer;

    static int interruptThunk(void* opaque);
    static bool isHls(const AVFormatContext* format);
    void handOnPictureSetup(AVPacket& packet);
    void findRestartsOfHls();
    void startRead();
    int readFrame(AVPacket* packet);
    bool endsTheMedia(int readResult) const;
    int sideOf(int streamIndex) const;
    void refreshDuration();
    // The bytes a second of the counted stream over every stretch read at known times (0: none yet).
    double bytesASecond() const;
    void noteRead(int64_t byte, double at);
    void endStretch();
    // What the look found joins what reading has learnt. wait: until the look is done (it begins
    // now if it has not), unless the pane leaves.
    void takeLook(bool wait);

    std::string path_;
    std::function<bool()> interrupt_;
    AVFormatContext* format_ = nullptr;
    std::atomic<bool> open_{false};
    // Every input is opened through the door; the look, the placing of packets and the seeks.
    MediaDoor door_{&MediaReader::interruptThunk, this};
    PartsLook look_{door_, interrupt_};
    PacketPlacer placer_{*this};
    MediaSeeker seeker_{*this};

    int videoStream_ = -1;
    int audioStream_ = -1;
    int artworkStream_ = -1;
    double fps_ = 25;
    std::atomic<bool> decodeAudio_{true};
    // The keyframe a seek found and the packets read after it, read again first.
    std::deque<PacketPtr> held_;
    // The pictures' parameter sets last handed to the decoder with a packet (empty: none since the
    // open or the last seek).
    std::string handedSetup_;
    TsParts parts_;
    // The length of a picture of the timing stream (0: it is the sound).
    std::atomic<double> pictureLength_{0};
    double containerDuration_ = 0;
    // The furthest the counted stream was read to: up to there the restarts are known as read.
    double furthestRead_ = 0;
    // The byte of the packet read furthest on (0: none yet). Both count only what was read at
    // known times: not what a seek past them by the share of the bytes landed in and read on.
    int64_t furthestByte_ = 0;
    bool landedByShare_ = false;
    double landedAt_ = NAN;
    // The stretches the counted stream was read in, one after another in its bytes and time (a seek
    // ends one): those ended, in all, and the one going on, from its first packet to its last.
    int64_t stretchesBytes_ = 0;
    double stretchesSeconds_ = 0;
    int64_t stretchFromByte_ = -1, stretchToByte_ = -1;
    double stretchFrom_ = 0, stretchTo_ = 0;
    int64_t fileSize_ = 0;
    std::atomic<bool> durationSettled_{true};
    std::atomic<bool> tracksParts_{false};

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
