#pragma once

#include "platform/base/Value.h"
#include "platform/media/player/AudioFill.h"
#include "platform/media/player/DecodingSide.h"
#include "platform/media/player/FrameQueue.h"
#include "platform/media/player/MediaClock.h"
#include "platform/media/player/MovieFrame.h"
#include "platform/media/player/PacketQueue.h"
#include "platform/media/player/ReadingSide.h"
#include "platform/media/player/SeekRequest.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class MediaDecoder;
class SerialQueue;

// What a player engine asks of the pane that shows it; called on the main loop only.
class PlayerEngineHost {
public:
    virtual ~PlayerEngineHost() = default;
    // Draws a picture (the surface keeps it until the next).
    virtual void drawVideoFrame(const std::shared_ptr<VideoFrame>& frame) = 0;
    virtual void drawArtwork(const ArtworkFrame& artwork) = 0;
    virtual void setSpinning(bool on) = 0;
    virtual bool isSpinning() const = 0;
    // The position report (the engine has checked that reports are on).
    virtual void reportPosition(double position, double duration) = 0;
    // The open finished: the decoder is kept (ready) or dropped (failed).
    virtual void decoderReady() = 0;
    virtual void decoderFailed() = 0;
    // A second memory warning in one playback ended it.
    virtual void outOfMemory() = 0;
};

// The parameter keys a pane class reads (its own names for the same three settings).
struct PlayerParameterKeys {
    std::string minBufferedDuration;
    std::string maxBufferedDuration;
    std::string disableDeinterlacing;
};

// The engine of a player pane, shared by the recorded-lesson panes and the movie player. It
// opens one media on the shared background queue; then a reading side (ReadingSide, on a serial
// queue of its own) fills the packet queue up to the buffer's seconds and carries out seeks, and
// a decoding side (DecodingSide, on another) turns packets into a few decoded frames. The clock runs on the main
// loop: each tick shows the next picture and schedules the next tick after its duration,
// corrected for drift. The audio fill feeds the shared audio output from its thread.
//
// Threads: everything public runs on the main loop except audioCallbackFillData (the audio
// thread). Tasks hold the engine weakly and hand their strong hold back to the main loop, so
// the engine is never destroyed off it.
class PlayerEngine : public std::enable_shared_from_this<PlayerEngine> {
public:
    using PositionHistory = std::map<std::string, float>;

    // Activates the audio output and starts opening. The history outlives the engine (one per
    // pane class); the host is held weakly.
    static std::shared_ptr<PlayerEngine> create(const std::string& path, const Value& parameters,
                                                bool audioEnabled, PlayerParameterKeys keys,
                                                PositionHistory* history);
    ~PlayerEngine();
    void setHost(const std::shared_ptr<PlayerEngineHost>& host) { host_ = host; }

    // ---- what the pane drives ----
    void play();
    void pause();
    void playDidTouch() { playing_ ? pause() : play(); }
    void setMoviePosition(double position);
    void restorePlay();
    void viewDidAppear();
    void viewWillDisappear();
    // The pane lets the engine go: playing stops and its inputs (the look beside playback's too)
    // are interrupted at once, so that a read waiting on a server that stopped answering ends now
    // instead of at its time-out, and the engine ends once its sides have let go of it.
    void letGo();
    void applicationWillResignActive() { pause(); }
    void applicationDidBecomeActive() { play(); }
    void didReceiveMemoryWarning();
    // The media brought nothing to show: playing stops and the decoder closes, leaving the
    // engine as an open that failed does (a pane shown afterwards spins for good); an open
    // still under way is stopped and ends as a failed one.
    void giveUp();
    // Asks the decoder for YUV frames; false when it gives RGB.
    bool setupVideoFrameFormat(bool yuv);

    // ---- state the pane and tests read ----
    bool playing() const { return playing_; }
    bool decoding() const { return decoding_; }
    bool buffered() const { return buffered_; }
    bool interrupted() const { return interrupted_; }
    bool interruptDecoder() const { return interrupted_; }
    bool audioEnabled() const { return audioEnabled_; }
    bool opening() const { return opening_; }
    bool hasDecoder() const { return static_cast<bool>(decoder_); }
    bool hasVideo() const;
    bool hasAudio() const;
    const std::string& path() const { return path_; }
    double moviePosition() const { return moviePosition_; }
    // What is buffered, in seconds: the packets read (with the one being decoded) and the
    // frames decoded of the pictures (of the sound, for media without pictures).
    double bufferedDuration() const;
    double minBufferedDuration() const { return minBufferedDuration_; }
    double maxBufferedDuration() const { return maxBufferedDuration_; }
    double duration() const;
    double startTime() const;
    bool reachedEnd() const;
    unsigned long long tickCounter() const { return tickCounter_; }
    size_t queuedVideoFrames() const { return videoFrames_.size(); }
    size_t queuedAudioFrames() const { return audioFrames_.size(); }
    double queuedAudioSeconds() const { return audioFrames_.duration(); }
    size_t queuedAudioBytes() const { return audioFrames_.bytes(); }
    size_t queuedPacketBytes() const { return packets_.bytes(); }
    // Pictures and sound decoded since the open (0 without a decoder).
    unsigned long long framesDecoded() const;
    MediaDecoder* decoder() const { return decoder_.get(); }

    // ---- the engine's own steps (public for the audio thread and tests) ----
    // Files decoded frames as the decoding side does; true while more are wanted.
    bool addFrames(const std::vector<MovieFrameRef>& frames);
    void freeBufferedFrames();
    void audioCallbackFillData(float* data, int numFrames, int numChannels);
    double tickCorrection();
    // Ticks waiting to run (one while playing; none once paused).
    bool tickPending() const;
    void updatePosition(double position, bool playMode);
    // Test hooks: neither side has anything to do (the reading side may wait on a stalled read).
    bool decodeQueueSettled() const;
    // Runs on the decoding side after each entry it takes, before it decodes it (a test holds
    // the side there). Set before playing.
    void setAfterTakeForTest(std::function<void()> hook) { decodingSide_.setAfterTake(std::move(hook)); }
    // The reading side has nothing to do.
    bool readingSideIdle() const;
    // A smaller bound on the packets' bytes than the engine's own.
    void setMostPacketBytesForTest(size_t bytes) { mostPacketBytes_ = bytes; }
    // As if a picture of no length at that position were on screen.
    void setMoviePositionForTest(double position)
    {
        moviePosition_ = position;
        audioFill_.showPicture(position, position);
    }

private:
    friend class DecodingSide;
    friend class ReadingSide;

    // Of no account between two times on the clock.
    static constexpr double kClockSlack = 1e-6;

    PlayerEngine(std::string path, Value parameters, bool audioEnabled, PlayerParameterKeys keys,
                 PositionHistory* history);
    void startOpening();
    void setMovieDecoder(std::shared_ptr<MediaDecoder> decoder, const std::string& error);
    void applyThresholds();
    bool usable() const;
    void runSide(SerialQueue* queue, std::atomic<bool>& running, void (PlayerEngine::*work)());

    // The reading side.
    void asyncRead();
    void readPackets();
    void soundPlacedAfresh(double at);
    // The decoding side.
    void asyncDecode();
    void decodePackets();
    void refill();
    void emptyBuffers(int serial);

    // The clock (main loop).
    void tick();
    void scheduleTick(double delay);
    void scheduleFeed();
    void cancelTick();
    bool starved() const;
    bool decodedToTheEnd() const;
    bool inputEnded() const;
    void noteInput();
    bool inputQuiet() const;
    bool somethingToShow() const;
    double playTail();
    double presentFrame(bool* shown = nullptr);
    double standingFrom(const MovieFrame& picture) const;
    void startClockAt(double position);
    bool countsVideo() const;
    void enableAudio(bool on);
    void updateHUD();
    void seekLanded(int serial, double position);
    void showStill(int serial);
    void resumeAfterShownFrame();
    void closeDecoder();
    std::shared_ptr<PlayerEngineHost> host() const { return host_.lock(); }

    const std::string path_;
    const Value parameters_;
    const bool audioEnabled_;
    const PlayerParameterKeys keys_;
    PositionHistory* const history_;
    std::weak_ptr<PlayerEngineHost> host_;

    // Set once on the main loop when the open succeeded, before either side first runs.
    std::shared_ptr<MediaDecoder> decoder_;

    PacketQueue packets_;
    FrameQueue videoFrames_;
    FrameQueue audioFrames_;
    SeekRequest seekRequest_;
    AudioFill audioFill_;
    std::mutex artworkMutex_;
    std::shared_ptr<ArtworkFrame> artworkFrame_;   // guarded by artworkMutex_

    std::atomic<double> moviePosition_{0};
    std::atomic<double> minBufferedDuration_{0};
    std::atomic<double> maxBufferedDuration_{0};
    std::atomic<bool> buffered_{false};
    std::atomic<bool> playing_{false};
    std::atomic<bool> reading_{false};
    std::atomic<bool> decoding_{false};
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> opening_{false};
    // A paused seek waiting for its still picture, and a playing seek that plays on once the
    // input has moved: their serials (0: none).
    std::atomic<int> stillSerial_{0};
    std::atomic<int> playAfterSerial_{0};
    // What the packets queued may hold, in bytes.
    std::atomic<size_t> mostPacketBytes_;
    ReadingSide readingSide_{*this};
    DecodingSide decodingSide_{*this};
    // The pictures have ended and the sound goes on: the fill plays it as it comes and the
    // clock runs on from the last picture's end.
    std::atomic<bool> audioLeads_{false};
    // The clock of that sound has passed what is decoded of it.
    std::atomic<bool> tailPassedSound_{false};
    // The last tick found no picture to show when one was due.
    std::atomic<bool> picturesDue_{false};
    MediaClock tailClock_;
    // Where the picture on screen ends, when it was put up, and how long it had still to stay
    // when the pane paused.
    double shownUntil_ = 0;
    double shownAt_ = 0;
    double pausedRemainder_ = 0;
    // How long the picture on screen stands (a first picture from where the clock started).
    double shownFor_ = 0;
    int shownSpan_ = AudioFill::kAnySpan;
    // Where the clock started (at the open, a seek), and whether the next picture is the first since.
    double clockStart_ = 0;
    bool firstPicture_ = true;
    // A seek under way (from the slider's move until it plays or shows its picture), and
    // whether it resumes playing: a later move merges into it and resumes as it would have,
    // unless a pause came meanwhile.
    bool seekUnderWay_ = false;
    bool seekResumes_ = false;
    std::shared_ptr<std::atomic<bool>> stopInput_ = std::make_shared<std::atomic<bool>>(false);
    bool disableUpdateHUD_ = false;
    // The delivered count the clock last saw, and when it changed (or playing began).
    unsigned long long decodedSeen_ = 0;
    double decodedSeenAt_ = 0;
    bool gaveUp_ = false;
    double tickCorrectionTime_ = 0;
    double tickCorrectionPosition_ = 0;
    unsigned long long tickCounter_ = 0;

    // Last, so that they go first: neither side runs once the engine's parts start to go.
    std::unique_ptr<SerialQueue> readQueue_;
    std::unique_ptr<SerialQueue> decodeQueue_;
};

}  // namespace platform
