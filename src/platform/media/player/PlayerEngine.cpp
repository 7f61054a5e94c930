#include "platform/media/player/PlayerEngine.h"

#include "platform/base/BackgroundQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/media/audio/AudioOutput.h"
#include "platform/media/player/MediaDecoder.h"

#include <algorithm>
#include <future>
#include <limits>

namespace platform {

namespace {

constexpr double kFirstTickDelay = 0.1;
constexpr double kSeekDelay = 0.1;
constexpr double kShortestTick = 0.01;
// While the sound plays on past the last picture, the clock is looked at this often.
constexpr double kTailTick = 0.1;
// While a picture stands longer, the sides are asked for more this often.
constexpr double kFeedEvery = 0.1;
// What waits to be decoded while the other stream's packets are decoded past it (sound behind or
// ahead of its pictures at the same place in the input) waits as packets, within these bytes
// (some 25 s of 1080p at 5 Mbit/s, a twentieth of the pictures it stands for decoded). Past
// them packets are decoded in the order read again, and held sound makes room.
constexpr size_t kMostQueuedPacketBytes = 16 << 20;

// A task off the main loop hands its strong hold back to the loop: the engine's destructor
// joins the queues, so it must never run on them (nor on the audio thread).
void releaseOnMain(std::shared_ptr<PlayerEngine>&& engine)
{
    if (engine) RunLoop::main().post([held = std::move(engine)] {});
}

double loopSeconds()
{
    double now = std::chrono::duration<double>(RunLoop::main().now()).count();
    return now > 0 ? now : 1e-9;   // 0 means "no measurement"
}

// Waits until what the queue was given before has run (or was dropped as the queue stopped).
void waitFor(SerialQueue& queue)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> passed = done->get_future();
    queue.async([done] { done->set_value(); });
    done.reset();
    try {
        passed.get();
    } catch (const std::future_error&) {
    }
}

}  // namespace

std::shared_ptr<PlayerEngine> PlayerEngine::create(const std::string& path, const Value& parameters,
                                                   bool audioEnabled, PlayerParameterKeys keys,
                                                   PositionHistory* history)
{
    AudioOutput::shared().activate();
    std::shared_ptr<PlayerEngine> engine(new PlayerEngine(path, parameters, audioEnabled, std::move(keys), history));
    engine->startOpening();
    return engine;
}

PlayerEngine::PlayerEngine(std::string path, Value parameters, bool audioEnabled, PlayerParameterKeys keys,
                           PositionHistory* history)
    : path_(std::move(path)), parameters_(std::move(parameters)), audioEnabled_(audioEnabled),
      keys_(std::move(keys)), history_(history), mostPacketBytes_(kMostQueuedPacketBytes)
{
}

PlayerEngine::~PlayerEngine()
{
    stopInput_->store(true);
    // Each lets its task under way finish (a read aborts) and drops what waits behind it; the
    // reading side first, as a close on it waits for the decoding side. The decoder then
    // closes with the engine, with nothing using it.
    readQueue_.reset();
    decodeQueue_.reset();
}

// ---- opening ----

void PlayerEngine::startOpening()
{
    auto decoder = std::make_shared<MediaDecoder>();
    std::weak_ptr<PlayerEngine> weak = weak_from_this();
    // The decoder's blocking input polls this flag: set when the pane disappears or is gone.
    decoder->setInterruptCallback([flag = stopInput_] { return flag->load(); });
    decoder->setAudioFormat(static_cast<int>(AudioOutput::shared().samplingRate()),
                            AudioOutput::shared().numOutputChannels());
    audioFill_.setSampleRate(AudioOutput::shared().samplingRate());
    opening_ = true;
    BackgroundQueue::shared().async([weak, decoder, path = path_] {
        std::string error;
        if (!decoder->openFile(path, &error) && error.empty()) error = "the input cannot be opened";
        if (weak.expired()) return;
        // The hop waits for the main loop to take the decoder; the loop never waits for us.
        // A loop that drops the task (reset) breaks the promise and ends the wait.
        auto done = std::make_shared<std::packaged_task<void()>>([weak, decoder, error] {
            if (auto engine = weak.lock()) engine->setMovieDecoder(decoder, error);
        });
        std::future<void> finished = done->get_future();
        RunLoop::main().post([done] { (*done)(); });
        done.reset();
        try {
            finished.get();
        } catch (const std::future_error&) {
        }
    });
}

void PlayerEngine::setMovieDecoder(std::shared_ptr<MediaDecoder> decoder, const std::string& error)
{
    opening_ = false;
    auto pane = host();
    if (!error.empty() || !decoder || gaveUp_) {
        if (pane) pane->decoderFailed();
        return;
    }
    decoder_ = std::move(decoder);
    // A pane with a picture and no sound of its own files no audio (nobody would take it).
    if (decoder_->validVideo() && !audioEnabled_) decoder_->setDecodeAudio(false);
    // Reading begins at the earliest stream's start: there the clock stands until the first picture.
    startClockAt(decoder_->earliestStart());
    readQueue_ = std::make_unique<SerialQueue>();
    decodeQueue_ = std::make_unique<SerialQueue>();
    applyThresholds();
    if (pane) pane->decoderReady();
}

void PlayerEngine::applyThresholds()
{
    bool network = decoder_->isNetwork();
    double min = network ? 2.0 : 0.2;
    double max = network ? 4.0 : 0.4;
    if (!decoder_->validVideo()) min *= 10;
    if (parameters_.isDict() && parameters_.count() > 0) {
        const Value& minValue = parameters_[keys_.minBufferedDuration];
        const Value& maxValue = parameters_[keys_.maxBufferedDuration];
        const Value& deinterlace = parameters_[keys_.disableDeinterlacing];
        if (minValue.isNumber()) min = static_cast<float>(minValue.toDouble());
        if (maxValue.isNumber()) max = static_cast<float>(maxValue.toDouble());
        if (deinterlace.isNumber()) decoder_->setDisableDeinterlacing(deinterlace.toBool());
        if (max < min) max = min * 2;
    }
    // Reading stops at the maximum, so buffering must end at or below it: sound alone (ten
    // times the minimum) would otherwise wait after a stall for a level it never reaches.
    minBufferedDuration_ = std::min(min, max);
    maxBufferedDuration_ = max;
}

bool PlayerEngine::setupVideoFrameFormat(bool yuv)
{
    if (!decoder_) return false;
    return decoder_->setupVideoFrameFormat(yuv ? VideoFrameFormat::YUV : VideoFrameFormat::RGB) && yuv;
}

bool PlayerEngine::hasVideo() const { return decoder_ && decoder_->validVideo(); }
bool PlayerEngine::hasAudio() const { return decoder_ && decoder_->validAudio(); }
bool PlayerEngine::usable() const { return hasVideo() || hasAudio(); }
double PlayerEngine::duration() const { return decoder_ ? decoder_->duration() : 0; }
double PlayerEngine::startTime() const { return decoder_ ? decoder_->startTime() : 0; }
bool PlayerEngine::reachedEnd() const { return decoder_ && decoder_->isEOF(); }
unsigned long long PlayerEngine::framesDecoded() const { return decoder_ ? decoder_->framesDecoded() : 0; }
bool PlayerEngine::countsVideo() const { return hasVideo(); }

// The packet the decoding side is decoding counts until its frames are filed: the reader, deciding
// meanwhile, would otherwise read one more and the filing take the buffer past its bound.
double PlayerEngine::bufferedDuration() const
{
    return packets_.durationWithTaken() + (countsVideo() ? videoFrames_.duration() : audioFrames_.duration());
}

bool PlayerEngine::decodeQueueSettled() const
{
    if (opening_) return false;
    if (!readQueue_) return true;
    // A read that waits on the network counts as settled, but not one of a seek, nor one a seek
    // waits behind: those end by themselves, only slowly on a busy machine.
    auto readDone = [this] {
        return readQueue_->isIdle() || (decoder_->stalledInRead() && !readingSide_.seeking() && !seekRequest_.waiting());
    };
    // Each side may hand work to the other as it ends: looked at twice over.
    return readDone() && decodeQueue_->isIdle() && readDone() && decodeQueue_->isIdle();
}

bool PlayerEngine::readingSideIdle() const { return !readQueue_ || readQueue_->isIdle(); }

// ---- the reading side ----

// From any thread: a side's task is queued unless one is already queued or running.
void PlayerEngine::runSide(SerialQueue* queue, std::atomic<bool>& running, void (PlayerEngine::*work)())
{
    if (!queue || running.exchange(true)) return;
    std::weak_ptr<PlayerEngine> weak = weak_from_this();
    queue->async([weak, work] {
        auto engine = weak.lock();
        if (!engine) return;
        (engine.get()->*work)();
        releaseOnMain(std::move(engine));
    });
}

void PlayerEngine::asyncRead() { runSide(readQueue_.get(), reading_, &PlayerEngine::readPackets); }

void PlayerEngine::readPackets() { readingSide_.readPackets(); }

void PlayerEngine::soundPlacedAfresh(double at)
{
    if (firstPicture_) {
        startClockAt(std::max(clockStart_, at));
        return;
    }
    const double own = shownUntil_ - moviePosition_;
    if (!playing_ || shownFor_ <= own + kClockSlack) return;
    shownFor_ = own;
    shownAt_ = loopSeconds();
    tickCorrectionTime_ = 0;
    audioFill_.showPicture(moviePosition_, shownUntil_, shownSpan_);
    cancelTick();
    scheduleTick(std::max(own, kShortestTick));
}

// ---- the decoding side ----

void PlayerEngine::asyncDecode() { runSide(decodeQueue_.get(), decoding_, &PlayerEngine::decodePackets); }

void PlayerEngine::decodePackets() { decodingSide_.decodePackets(); }

bool PlayerEngine::addFrames(const std::vector<MovieFrameRef>& frames)
{
    decodingSide_.fileFrames(frames, seekRequest_.serial());
    return playing_ && bufferedDuration() < maxBufferedDuration_;
}

void PlayerEngine::refill()
{
    if (readingSide_.wantsPackets()) asyncRead();
    if (decodingSide_.decodable()) asyncDecode();
}

// Empties the frame lists for the seek of this serial (frames of an older one are refused as
// they come) and the sound being played out.
void PlayerEngine::emptyBuffers(int serial)
{
    videoFrames_.flush(serial);
    audioFrames_.flush(serial);
    audioFill_.drop();
}

void PlayerEngine::freeBufferedFrames() { emptyBuffers(seekRequest_.serial()); }


// ---- the clock ----

void PlayerEngine::play()
{
    if (playing_ || !usable() || interrupted_) return;
    playing_ = true;
    interrupted_ = false;
    disableUpdateHUD_ = false;
    tailClock_.stop();
    audioLeads_ = false;
    tailPassedSound_ = false;
    tickCorrectionTime_ = 0;
    tickCounter_ = 0;
    // The input's silence counts from when the pane asks for more.
    decodedSeen_ = decoder_->framesDelivered();
    decodedSeenAt_ = loopSeconds();
    refill();
    // One chain of ticks a pane: a tick still pending from before a pause or a seek would
    // otherwise go on scheduling ticks of its own beside the new one.
    cancelTick();
    // A long picture (a slide) paused partway stays up for the rest of its time.
    scheduleTick(std::max(kFirstTickDelay, pausedRemainder_));
    pausedRemainder_ = 0;
    if (hasAudio() && audioEnabled_) enableAudio(true);
}

void PlayerEngine::pause()
{
    // A seek under way stays paused where it lands: a playing one shows its picture instead.
    if (seekUnderWay_ && seekResumes_) {
        seekResumes_ = false;
        if (const int serial = playAfterSerial_.exchange(0)) {
            stillSerial_ = serial;
            refill();
        }
    }
    if (!playing_) return;
    playing_ = false;
    // A paused pane shows nothing more: its pending tick would put up the next picture early.
    cancelTick();
    pausedRemainder_ = std::max(0.0, shownAt_ + shownFor_ - loopSeconds());
    enableAudio(false);
}

void PlayerEngine::scheduleTick(double delay)
{
    // A scheduled tick keeps the engine and its pane until it has run.
    auto self = shared_from_this();
    std::shared_ptr<PlayerEngineHost> pane = host();
    RunLoop::main().performAfter(self, "tick", Value(), seconds(delay), [self, pane](const Value&) { self->tick(); });
    RunLoop::main().cancelPerform(this, "feed");
    if (delay > kFeedEvery && audioEnabled_ && hasAudio()) scheduleFeed();
}

// While a picture stands longer than the sound queued lasts (a slide, a first picture the sound
// starts long before), the sides are asked for more between ticks: the sound played meanwhile
// is read and decoded as it is needed.
void PlayerEngine::scheduleFeed()
{
    auto self = shared_from_this();
    RunLoop::main().performAfter(self, "feed", Value(), seconds(kFeedEvery), [self](const Value&) {
        if (!self->playing_ || !self->tickPending()) return;
        self->refill();
        self->scheduleFeed();
    });
}

void PlayerEngine::cancelTick()
{
    RunLoop::main().cancelPerform(this, "tick");
    RunLoop::main().cancelPerform(this, "feed");
}

bool PlayerEngine::tickPending() const { return RunLoop::main().hasPendingPerform(this, "tick"); }

void PlayerEngine::tick()
{
    noteInput();
    // Packets that decode to nothing are no buffer to go on with.
    if (buffered_ && (inputEnded() || (bufferedDuration() > minBufferedDuration_ && somethingToShow()))) {
        tickCorrectionTime_ = 0;
        buffered_ = false;
        if (auto pane = host()) pane->setSpinning(false);
    }
    bool shown = false;
    double interval = buffered_ ? 0 : presentFrame(&shown);
    if (playing_) {
        // Buffered media is counted by time reached: a picture still on screen is not "nothing
        // left"; the pane starves only when the picture's time is up and no next one is there.
        bool starving = !buffered_ && (countsVideo() ? !shown : starved());
        picturesDue_ = countsVideo() && (buffered_ || starving);
        if (starving && (audioLeads_ || (decodingSide_.picturesOver() && !decoding_)) && inputEnded()) {
            interval = playTail();
            if (interval <= 0) {
                pause();
                updateHUD();
                return;
            }
        } else if (starving && minBufferedDuration_ > 0 && (bufferedDuration() <= 0 || inputQuiet())) {
            // Packets still waiting to be decoded are late pictures, not an empty buffer, unless
            // the input has brought nothing for as long as the buffer would last.
            buffered_ = true;
            if (auto pane = host()) pane->setSpinning(true);
        }
        refill();
        scheduleTick(std::max(interval + (audioLeads_ ? 0 : tickCorrection()), kShortestTick));
    }
    if (tickCounter_++ % 3 == 0) updateHUD();
}

// Media without pictures starves when no sound is decoded.
bool PlayerEngine::starved() const { return hasAudio() && audioFrames_.empty(); }

// Everything was read, decoded and filed: nothing more will come.
bool PlayerEngine::decodedToTheEnd() const
{
    return decoder_->isEOF() && decodingSide_.endSerial() == seekRequest_.serial() && packets_.empty() && !decoding_;
}

// The input's end, unless not one picture or sound was delivered since reading began there: bytes
// that decode to nothing new (a server sending the wrong ones) are a stall, not the end. A seek
// that found nothing to read is the end. A pane that keeps no buffer (after a memory warning)
// never waits, and ends there.
bool PlayerEngine::inputEnded() const
{
    return decoder_->isEOF() &&
           (decoder_->decodedSinceRestart() || decoder_->endFoundBySeek() || minBufferedDuration_ <= 0);
}

void PlayerEngine::noteInput()
{
    const unsigned long long decoded = decoder_->framesDelivered();
    if (decoded == decodedSeen_) return;
    decodedSeen_ = decoded;
    decodedSeenAt_ = loopSeconds();
}

// Nothing new delivered for the buffer's minimum, while the pane had nothing left to show.
bool PlayerEngine::inputQuiet() const { return loopSeconds() - decodedSeenAt_ >= minBufferedDuration_ - kClockSlack; }

bool PlayerEngine::somethingToShow() const { return countsVideo() ? !videoFrames_.empty() : !audioFrames_.empty(); }

// The pictures have ended: the clock runs on from the last one's end while sound is still to
// play, and the fill plays that sound as it comes. The wait for the next tick, 0 at the end.
double PlayerEngine::playTail()
{
    const double soundEnd = audioFrames_.end();
    if (!tailClock_.running()) tailClock_.set(std::max(moviePosition_.load(), shownUntil_), loopSeconds());
    double position = tailClock_.at(loopSeconds());
    // The clock has passed the sound decoded while more is to come (nothing played it out):
    // decoding goes on, the oldest held sound making room.
    tailPassedSound_ = position >= soundEnd - kClockSlack;
    if (tailPassedSound_ && !decodedToTheEnd()) {
        audioLeads_ = true;
        moviePosition_ = position;
        return kTailTick;
    }
    if (position >= soundEnd - kClockSlack) {
        // Where the sound ran on, the pane ends at its end; else at the last picture.
        if (audioLeads_) moviePosition_ = std::max(moviePosition_.load(), soundEnd);
        tailClock_.stop();
        audioLeads_ = false;
        tailPassedSound_ = false;
        return 0;
    }
    audioLeads_ = true;
    moviePosition_ = position;
    return std::min(kTailTick, soundEnd - position);
}

double PlayerEngine::tickCorrection()
{
    if (buffered_) return 0;
    double now = loopSeconds();
    if (now < tickCorrectionTime_) return 0;   // a first picture stands until its own time begins
    if (tickCorrectionTime_ == 0) {
        tickCorrectionTime_ = now;
        tickCorrectionPosition_ = moviePosition_;
        return 0;
    }
    double correction = (moviePosition_ - tickCorrectionPosition_) - (now - tickCorrectionTime_);
    if (correction > 1 || correction < -1) {
        tickCorrectionTime_ = 0;
        return 0;
    }
    return correction;
}

double PlayerEngine::presentFrame(bool* shown)
{
    auto pane = host();
    if (countsVideo()) {
        auto frame = std::static_pointer_cast<VideoFrame>(videoFrames_.pop());
        if (!frame) return 0;
        if (pane) pane->drawVideoFrame(frame);
        decoder_->lookBeside();
        const double from = firstPicture_ ? standingFrom(*frame) : frame->position;
        firstPicture_ = false;
        moviePosition_ = frame->position;
        shownUntil_ = frame->position + frame->duration;
        shownFor_ = shownUntil_ - from;
        shownSpan_ = frame->span;
        audioFill_.showPicture(from, shownUntil_, frame->span);
        shownAt_ = loopSeconds();
        if (from < frame->position) {
            // The drift is measured from the picture's own time on.
            tickCorrectionTime_ = shownAt_ + (frame->position - from);
            tickCorrectionPosition_ = frame->position;
        }
        if (shown) *shown = true;
        return shownFor_;
    }
    if (hasAudio()) {
        std::shared_ptr<ArtworkFrame> artwork;
        {
            std::lock_guard lock(artworkMutex_);
            artwork = std::move(artworkFrame_);
        }
        if (artwork && pane) pane->drawArtwork(*artwork);
    }
    return 0;
}

// The first picture after a start stands from where the clock started when sound is queued
// before it (the sound starts before the pictures): that sound is heard with it.
double PlayerEngine::standingFrom(const MovieFrame& picture) const
{
    MovieFrameRef sound = audioEnabled_ && hasAudio() ? audioFrames_.first() : nullptr;
    if (!sound || sound->span != picture.span) return picture.position;
    const double from = std::max(clockStart_, sound->position);
    return picture.position - from > AudioFill::kSyncWindow ? from : picture.position;
}

// Reading starts (again) here: the fill's clock stands there until the first picture is shown.
void PlayerEngine::startClockAt(double position)
{
    clockStart_ = position;
    firstPicture_ = true;
    audioFill_.showPicture(position, position);
}

void PlayerEngine::updateHUD()
{
    if (disableUpdateHUD_) return;
    if (auto pane = host()) pane->reportPosition(moviePosition_ - startTime(), duration());
}

// ---- audio ----

void PlayerEngine::enableAudio(bool on)
{
    AudioOutput& output = AudioOutput::shared();
    if (on && hasAudio()) {
        // The callback keeps the engine and its pane until another replaces or clears it.
        auto self = shared_from_this();
        std::shared_ptr<PlayerEngineHost> pane = host();
        output.setFillCallback([self, pane](float* data, int frames, int channels) {
            self->audioCallbackFillData(data, frames, channels);
        }, this);
        output.play();
        return;
    }
    // The output is shared: only the pane whose callback is installed may silence it.
    if (output.clearFillCallback(this)) output.pause();
}

void PlayerEngine::audioCallbackFillData(float* data, int numFrames, int numChannels)
{
    if (buffered_) {
        std::fill(data, data + static_cast<size_t>(std::max(numFrames, 0)) * std::max(numChannels, 0), 0.0f);
        return;
    }
    const bool video = countsVideo();
    // With pictures the sound follows their clock, unless it plays on past the last; without,
    // the position follows the sound.
    double taken = audioFill_.fill(data, numFrames, numChannels, audioFrames_, video && !audioLeads_);
    if (!video && taken > -std::numeric_limits<double>::infinity()) moviePosition_ = taken;
}

// ---- seeking ----

void PlayerEngine::setMoviePosition(double position)
{
    // A pane whose open failed has no queue to seek on: nothing to do.
    if (!decoder_) return;
    // A later slider move takes the place of one still under way, and resumes as it would have.
    bool wasPlaying = seekUnderWay_ ? seekResumes_ : playing_.load();
    RunLoop::main().cancelPerform(this, "updatePosition");
    seekUnderWay_ = true;
    seekResumes_ = wasPlaying;
    playing_ = false;
    cancelTick();
    pausedRemainder_ = 0;
    disableUpdateHUD_ = true;
    enableAudio(false);
    auto self = shared_from_this();
    std::shared_ptr<PlayerEngineHost> pane = host();
    // It resumes unless a pause came meanwhile.
    RunLoop::main().performAfter(self, "updatePosition", Value(), seconds(kSeekDelay),
                                 [self, pane, position](const Value&) {
                                     self->updatePosition(position, self->seekResumes_);
                                 });
}

// The reading side carries the seek out; a paused one ends with its still picture shown, a
// playing one plays on from where the input landed.
void PlayerEngine::updatePosition(double position, bool playMode)
{
    if (!decoder_) return;
    tailClock_.stop();
    audioLeads_ = false;
    tailPassedSound_ = false;
    seekUnderWay_ = true;
    seekResumes_ = playMode;
    // Targets count from the media's start, as the reports do; the start itself is where the
    // earliest stream starts, so that the sound before the first picture is read too.
    // A duration still to be told (a restarted lesson's before its look, or one that may grow by
    // what the seek learns at its target) is clamped to by the reading side once it is.
    const double most = decoder_->durationSettled() && !decoder_->clampsSeeks() ? decoder_->duration() - 1
                                                                               : MediaDecoder::kUnknownDuration;
    position = std::min(most, std::max(0.0, position));
    position = position > 0 ? position + startTime() : decoder_->earliestStart();
    // The lists take the new serial before the request is seen, so no frame of it is refused.
    const int serial = seekRequest_.nextSerial();
    emptyBuffers(serial);
    stillSerial_ = playMode ? 0 : serial;
    playAfterSerial_ = playMode ? serial : 0;
    seekRequest_.seekTo(position);
    asyncRead();
}

void PlayerEngine::seekLanded(int serial, double position)
{
    if (serial != seekRequest_.serial()) return;   // a later seek answers for both
    if (!seekResumes_) return;   // paused meanwhile: its still picture ends it
    seekUnderWay_ = false;
    playAfterSerial_ = 0;
    moviePosition_ = position;
    startClockAt(position);
    play();
}

void PlayerEngine::showStill(int serial)
{
    if (serial != seekRequest_.serial()) return;
    seekUnderWay_ = false;
    disableUpdateHUD_ = false;
    moviePosition_ = decoder_->position();
    startClockAt(moviePosition_);
    bool shown = false;
    presentFrame(&shown);
    // The still picture's time has not begun: play keeps it up for all of it, as after a pause.
    if (shown && !playing_) pausedRemainder_ = shownFor_;
    updateHUD();
}

void PlayerEngine::restorePlay()
{
    if (history_ && decoder_) {
        auto entry = history_->find(path_);
        if (entry != history_->end()) {
            updatePosition(entry->second, true);
            return;
        }
    }
    play();
}

// ---- appearance and memory ----

void PlayerEngine::viewDidAppear()
{
    if (decoder_ && !gaveUp_) restorePlay();
    else if (auto pane = host()) pane->setSpinning(true);
}

void PlayerEngine::viewWillDisappear()
{
    if (auto pane = host()) pane->setSpinning(false);
    if (decoder_) {
        pause();
        if (history_) {
            if (moviePosition_ == 0 || decoder_->isEOF()) history_->erase(path_);
            else if (!decoder_->isNetwork()) (*history_)[path_] = static_cast<float>(moviePosition_ - startTime());
        }
    }
    buffered_ = false;
    interrupted_ = true;
    stopInput_->store(true);
}

void PlayerEngine::letGo()
{
    pause();
    interrupted_ = true;
    stopInput_->store(true);
}

void PlayerEngine::didReceiveMemoryWarning()
{
    if (!decoder_) return;
    if (!playing_) {
        freeBufferedFrames();
        closeDecoder();
        return;
    }
    pause();
    if (maxBufferedDuration_ > 0) {
        minBufferedDuration_ = 0;
        maxBufferedDuration_ = 0;
        resumeAfterShownFrame();
        play();
        return;
    }
    freeBufferedFrames();
    closeDecoder();
    if (auto pane = host()) pane->outOfMemory();
}

void PlayerEngine::giveUp()
{
    if (opening_) {
        // An open that never ends is stopped: it fails as any failed open does.
        gaveUp_ = true;
        stopInput_->store(true);
        return;
    }
    if (!usable()) return;
    gaveUp_ = true;
    RunLoop::main().cancelPerform(this, "updatePosition");
    seekUnderWay_ = false;
    seekResumes_ = false;
    pause();
    buffered_ = false;
    freeBufferedFrames();
    closeDecoder();
}

// The emptied buffer held what comes next: the input goes back for it, so the pane goes on
// from the picture on screen instead of skipping what was dropped.
void PlayerEngine::resumeAfterShownFrame()
{
    if (!countsVideo() || shownUntil_ <= 0) {
        freeBufferedFrames();
        return;
    }
    const int serial = seekRequest_.nextSerial();
    emptyBuffers(serial);
    stillSerial_ = 0;
    playAfterSerial_ = 0;
    seekRequest_.resumeAfter(moviePosition_);
    asyncRead();
}

void PlayerEngine::closeDecoder()
{
    // Unusable at once for the main loop and both sides; closed on the reading side once the
    // decoding side has finished what it was doing.
    decoder_->markClosed();
    std::weak_ptr<PlayerEngine> weak = weak_from_this();
    readQueue_->async([weak] {
        auto engine = weak.lock();
        if (!engine) return;
        engine->packets_.flush(engine->packets_.serial());
        waitFor(*engine->decodeQueue_);
        engine->decoder_->closeFile();
        releaseOnMain(std::move(engine));
    });
}

}  // namespace platform
