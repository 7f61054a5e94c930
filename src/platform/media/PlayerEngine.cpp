#include "platform/media/PlayerEngine.h"

#include "platform/base/BackgroundQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/MediaDecoder.h"

#include <algorithm>
#include <cstring>
#include <future>

namespace platform {

namespace {

// A batch ends after its first counted frame on the network, after 0.1 s (single precision) locally.
constexpr double kLocalBatch = 0.10000000149011612;
constexpr double kFirstTickDelay = 0.1;
constexpr double kSeekDelay = 0.1;
constexpr double kShortestTick = 0.01;
// Audio further than this from the picture is held back or dropped.
constexpr double kAudioSyncWindow = 0.1;
// While the sound plays on past the last picture, the clock is looked at this often.
constexpr double kTailTick = 0.1;
constexpr double kClockSlack = 1e-6;

// A task off the main loop hands its strong hold back to the loop: the engine's destructor
// joins the decode queue, so it must never run on it (nor on the audio thread).
void releaseOnMain(std::shared_ptr<PlayerEngine>&& engine)
{
    if (engine) RunLoop::main().post([held = std::move(engine)] {});
}

double loopSeconds()
{
    double now = std::chrono::duration<double>(RunLoop::main().now()).count();
    return now > 0 ? now : 1e-9;   // 0 means "no measurement"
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
      keys_(std::move(keys)), history_(history)
{
}

PlayerEngine::~PlayerEngine()
{
    stopInput_->store(true);
    // Lets a running batch or seek finish; what waits behind it is dropped. The decoder then
    // closes here, with nothing using it.
    dispatchQueue_.reset();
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
    if (!error.empty() || !decoder) {
        if (pane) pane->decoderFailed();
        return;
    }
    decoder_ = std::move(decoder);
    // A pane with a picture and no sound of its own files no audio (nobody would take it).
    if (decoder_->validVideo() && !audioEnabled_) decoder_->setDecodeAudio(false);
    dispatchQueue_ = std::make_unique<SerialQueue>();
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
    minBufferedDuration_ = min;
    maxBufferedDuration_ = max;
}

bool PlayerEngine::setupVideoFrameFormat(bool yuv)
{
    if (!decoder_) return false;
    return decoder_->setupVideoFrameFormat(yuv ? VideoFrameFormat::YUV : VideoFrameFormat::RGB) && yuv;
}

bool PlayerEngine::hasVideo() const { return decoder_ && decoder_->validVideo(); }
bool PlayerEngine::hasAudio() const { return decoder_ && decoder_->validAudio(); }
double PlayerEngine::duration() const { return decoder_ ? decoder_->duration() : 0; }
double PlayerEngine::startTime() const { return decoder_ ? decoder_->startTime() : 0; }
bool PlayerEngine::reachedEnd() const { return decoder_ && decoder_->isEOF(); }

size_t PlayerEngine::queuedVideoFrames() const
{
    std::lock_guard lock(videoMutex_);
    return videoFrames_.size();
}

size_t PlayerEngine::queuedAudioFrames() const
{
    std::lock_guard lock(audioMutex_);
    return audioFrames_.size();
}

bool PlayerEngine::countsVideo() const { return decoder_ && decoder_->validVideo(); }

double PlayerEngine::bufferedDuration() const
{
    if (countsVideo()) {
        std::lock_guard lock(videoMutex_);
        return videoDuration_;
    }
    std::lock_guard lock(audioMutex_);
    return audioDuration_;
}

bool PlayerEngine::decodeQueueSettled() const
{
    // A seek queued behind a slow read has not landed: the position still shows the old place.
    if (opening_ || seekOnQueue_) return false;
    if (!dispatchQueue_ || dispatchQueue_->isIdle()) return true;
    return decoder_->stalledInRead();
}

// ---- decoding ----

void PlayerEngine::asyncDecodeFrames()
{
    if (decoding_ || !dispatchQueue_) return;
    double minDuration = decoder_->isNetwork() ? 0.0 : kLocalBatch;
    decoding_ = true;
    std::weak_ptr<PlayerEngine> weak = weak_from_this();
    dispatchQueue_->async([weak, minDuration] {
        auto engine = weak.lock();
        if (!engine) return;
        engine->runDecodeTask(minDuration);
        releaseOnMain(std::move(engine));
    });
}

void PlayerEngine::runDecodeTask(double minDuration)
{
    if (!playing_) {
        decoding_ = false;
        return;
    }
    bool good = true;
    while (good) {
        good = false;
        if (!decoder_->validVideo() && !decoder_->validAudio()) break;
        std::vector<MovieFrameRef> frames = decoder_->decodeFrames(minDuration);
        if (!frames.empty()) good = addFrames(frames);
    }
    decoding_ = false;
}

void PlayerEngine::decodeFrames()
{
    if (!decoder_->validVideo() && !decoder_->validAudio()) return;
    std::vector<MovieFrameRef> frames = decoder_->decodeFrames(0);
    if (!frames.empty()) addFrames(frames);
}

bool PlayerEngine::addFrames(const std::vector<MovieFrameRef>& frames)
{
    bool video = decoder_->validVideo();
    if (video) {
        std::lock_guard lock(videoMutex_);
        for (const auto& frame : frames) {
            if (frame->type != MovieFrameType::Video) continue;
            videoFrames_.push_back(std::static_pointer_cast<VideoFrame>(frame));
            videoDuration_ += frame->duration;
        }
    }
    if (decoder_->validAudio() && (!video || audioEnabled_)) {
        std::lock_guard lock(audioMutex_);
        for (const auto& frame : frames) {
            if (frame->type != MovieFrameType::Audio) continue;
            audioFrames_.push_back(std::static_pointer_cast<AudioFrame>(frame));
            audioDuration_ += frame->duration;
            audioEnd_ = std::max(audioEnd_, frame->position + frame->duration);
        }
        if (!video) {
            for (auto it = frames.rbegin(); it != frames.rend(); ++it)
                if ((*it)->type == MovieFrameType::Artwork) {
                    artworkFrame_ = std::static_pointer_cast<ArtworkFrame>(*it);
                    break;
                }
        }
    }
    return playing_ && bufferedDuration() < maxBufferedDuration_;
}

void PlayerEngine::freeBufferedFrames()
{
    std::deque<std::shared_ptr<VideoFrame>> video;
    std::deque<std::shared_ptr<AudioFrame>> audio;
    std::shared_ptr<AudioFrame> current;
    {
        std::lock_guard lock(videoMutex_);
        video.swap(videoFrames_);
        videoDuration_ = 0;
    }
    {
        std::lock_guard lock(audioMutex_);
        audio.swap(audioFrames_);
        current = std::move(currentAudioFrame_);
        currentAudioFramePos_ = 0;
        audioDuration_ = 0;
        audioEnd_ = 0;
    }
}

// ---- the clock ----

void PlayerEngine::play()
{
    if (playing_ || !decoder_ || (!decoder_->validVideo() && !decoder_->validAudio()) || interrupted_) return;
    playing_ = true;
    interrupted_ = false;
    disableUpdateHUD_ = false;
    tailClock_.stop();
    audioLeads_ = false;
    tickCorrectionTime_ = 0;
    tickCounter_ = 0;
    asyncDecodeFrames();
    // One chain of ticks a pane: a tick still pending from before a pause or a seek would
    // otherwise go on scheduling ticks of its own beside the new one.
    cancelTick();
    // A long picture (a slide) paused partway stays up for the rest of its time.
    scheduleTick(std::max(kFirstTickDelay, pausedRemainder_));
    pausedRemainder_ = 0;
    if (decoder_->validAudio() && audioEnabled_) enableAudio(true);
}

void PlayerEngine::pause()
{
    if (!playing_) return;
    playing_ = false;
    // A paused pane shows nothing more: its pending tick would put up the next picture early.
    cancelTick();
    pausedRemainder_ = std::max(0.0, shownAt_ + (shownUntil_ - moviePosition_) - loopSeconds());
    enableAudio(false);
}

void PlayerEngine::scheduleTick(double delay)
{
    // A scheduled tick keeps the engine and its pane until it has run.
    auto self = shared_from_this();
    std::shared_ptr<PlayerEngineHost> pane = host();
    RunLoop::main().performAfter(self, "tick", Value(), seconds(delay), [self, pane](const Value&) { self->tick(); });
}

void PlayerEngine::cancelTick() { RunLoop::main().cancelPerform(this, "tick"); }

bool PlayerEngine::tickPending() const { return RunLoop::main().hasPendingPerform(this, "tick"); }

void PlayerEngine::tick()
{
    if (buffered_ && (bufferedDuration() > minBufferedDuration_ || decoder_->isEOF())) {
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
        if (starving && decodedToTheEnd()) {
            interval = playTail();
            if (interval <= 0) {
                pause();
                updateHUD();
                return;
            }
        } else if (starving && minBufferedDuration_ > 0) {
            buffered_ = true;
            if (auto pane = host()) pane->setSpinning(true);
        }
        if (starving || bufferedDuration() <= minBufferedDuration_) asyncDecodeFrames();
        scheduleTick(std::max(interval + (audioLeads_ ? 0 : tickCorrection()), kShortestTick));
    }
    if (tickCounter_++ % 3 == 0) updateHUD();
}

// Media without pictures starves when no sound is queued.
bool PlayerEngine::starved() const { return decoder_->validAudio() && queuedAudioFrames() == 0; }

// Everything was read and filed: nothing more will come.
bool PlayerEngine::decodedToTheEnd() const { return decoder_->isEOF() && !decoding_; }

// The pictures have ended: the clock runs on from the last one's end while sound is still to
// play, and the fill plays that sound as it comes. The wait for the next tick, 0 at the end.
double PlayerEngine::playTail()
{
    double soundEnd = 0;
    {
        std::lock_guard lock(audioMutex_);
        soundEnd = audioEnd_;
    }
    if (!tailClock_.running()) tailClock_.set(std::max(moviePosition_.load(), shownUntil_), loopSeconds());
    double position = tailClock_.at(loopSeconds());
    if (position >= soundEnd - kClockSlack) {
        // Where the sound ran on, the pane ends at its end; else at the last picture.
        if (audioLeads_) moviePosition_ = std::max(moviePosition_.load(), soundEnd);
        tailClock_.stop();
        audioLeads_ = false;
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
    if (decoder_->validVideo()) {
        std::shared_ptr<VideoFrame> frame;
        {
            std::lock_guard lock(videoMutex_);
            if (!videoFrames_.empty()) {
                frame = std::move(videoFrames_.front());
                videoFrames_.pop_front();
                videoDuration_ = videoFrames_.empty() ? 0 : videoDuration_ - frame->duration;
            }
        }
        if (!frame) return 0;
        if (pane) pane->drawVideoFrame(frame);
        moviePosition_ = frame->position;
        shownUntil_ = frame->position + frame->duration;
        shownAt_ = loopSeconds();
        if (shown) *shown = true;
        return frame->duration;
    }
    if (decoder_->validAudio()) {
        std::shared_ptr<ArtworkFrame> artwork;
        {
            std::lock_guard lock(audioMutex_);
            artwork = std::move(artworkFrame_);
        }
        if (artwork && pane) pane->drawArtwork(*artwork);
    }
    return 0;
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
    if (on && decoder_ && decoder_->validAudio()) {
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

// With the audio list's lock held.
void PlayerEngine::popAudioFrame()
{
    audioDuration_ = audioFrames_.size() == 1 ? 0 : audioDuration_ - audioFrames_.front()->duration;
    audioFrames_.pop_front();
}

void PlayerEngine::audioCallbackFillData(float* data, int numFrames, int numChannels)
{
    const size_t frameBytes = static_cast<size_t>(numChannels) * sizeof(float);
    if (buffered_ || frameBytes == 0) {
        std::fill(data, data + static_cast<size_t>(numFrames) * numChannels, 0.0f);
        return;
    }
    bool video = decoder_ && decoder_->validVideo();
    std::lock_guard lock(audioMutex_);
    while (numFrames > 0) {
        while (!currentAudioFrame_ && !audioFrames_.empty()) {
            std::shared_ptr<AudioFrame> first = audioFrames_.front();
            if (video && !audioLeads_) {
                double delta = moviePosition_ - first->position;
                if (delta < -kAudioSyncWindow) break;   // ahead of the picture: held back
                if (delta > kAudioSyncWindow && audioFrames_.size() > 1) {   // behind: dropped
                    popAudioFrame();
                    continue;
                }
            } else if (!video) {
                moviePosition_ = first->position;
            }
            popAudioFrame();
            currentAudioFrame_ = std::move(first);
            currentAudioFramePos_ = 0;
        }
        if (!currentAudioFrame_) break;
        const size_t total = currentAudioFrame_->samples.size() * sizeof(float);
        const size_t left = total - std::min(total, currentAudioFramePos_);
        const size_t copy = std::min(static_cast<size_t>(numFrames) * frameBytes, left);
        std::memcpy(data, reinterpret_cast<const char*>(currentAudioFrame_->samples.data()) + currentAudioFramePos_,
                    copy);
        size_t filled = copy / frameBytes;
        data += filled * numChannels;
        numFrames -= static_cast<int>(filled);
        if (copy < left) {
            currentAudioFramePos_ += copy;
        } else {
            currentAudioFrame_.reset();
            currentAudioFramePos_ = 0;
        }
    }
    std::fill(data, data + static_cast<size_t>(std::max(numFrames, 0)) * numChannels, 0.0f);
}

// ---- seeking ----

void PlayerEngine::setMoviePosition(double position)
{
    // A pane whose open failed has no queue to seek on: nothing to do.
    if (!decoder_) return;
    // A later slider move takes the place of one still waiting, and resumes as it would have.
    bool waiting = RunLoop::main().hasPendingPerform(this, "updatePosition");
    bool wasPlaying = waiting ? seekResumes_ : playing_.load();
    RunLoop::main().cancelPerform(this, "updatePosition");
    seekResumes_ = wasPlaying;
    playing_ = false;
    cancelTick();
    pausedRemainder_ = 0;
    disableUpdateHUD_ = true;
    enableAudio(false);
    auto self = shared_from_this();
    std::shared_ptr<PlayerEngineHost> pane = host();
    RunLoop::main().performAfter(self, "updatePosition", Value(), seconds(kSeekDelay),
                                 [self, pane, position, wasPlaying](const Value&) {
                                     self->updatePosition(position, wasPlaying);
                                 });
}

void PlayerEngine::updatePosition(double position, bool playMode)
{
    if (!decoder_) return;
    freeBufferedFrames();
    tailClock_.stop();
    audioLeads_ = false;
    // Targets count from the media's start, as the reports do.
    position = std::min(decoder_->duration() - 1, std::max(0.0, position)) + startTime();
    std::weak_ptr<PlayerEngine> weak = weak_from_this();
    seekOnQueue_ = true;
    dispatchQueue_->async([weak, position, playMode] {
        auto engine = weak.lock();
        if (!engine) return;
        // A batch that finished after the buffers were emptied filed frames of the old place.
        engine->freeBufferedFrames();
        engine->decoder_->seek(position);
        if (!playMode) engine->decodeFrames();
        RunLoop::main().post([weak, playMode] {
            auto self = weak.lock();
            if (!self) return;
            self->seekOnQueue_ = false;
            if (playMode) {
                self->moviePosition_ = self->decoder_->position();
                self->play();
                return;
            }
            self->disableUpdateHUD_ = false;
            self->moviePosition_ = self->decoder_->position();
            self->presentFrame();
            self->updateHUD();
        });
        releaseOnMain(std::move(engine));
    });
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
    if (decoder_) restorePlay();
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

void PlayerEngine::didReceiveMemoryWarning()
{
    if (!decoder_) return;
    if (!playing_) {
        freeBufferedFrames();
        closeDecoder();
        return;
    }
    pause();
    freeBufferedFrames();
    if (maxBufferedDuration_ > 0) {
        minBufferedDuration_ = 0;
        maxBufferedDuration_ = 0;
        resumeAfterShownFrame();
        play();
        return;
    }
    closeDecoder();
    if (auto pane = host()) pane->outOfMemory();
}

// The emptied buffer held what comes next: the decoder reads it again, so the pane goes on
// from the picture on screen instead of skipping what was dropped.
void PlayerEngine::resumeAfterShownFrame()
{
    if (!countsVideo() || shownUntil_ <= 0) return;
    double shown = moviePosition_;
    std::weak_ptr<PlayerEngine> weak = weak_from_this();
    dispatchQueue_->async([weak, shown] {
        auto engine = weak.lock();
        if (!engine) return;
        // A batch that finished after the buffers were emptied filed frames of the old place.
        engine->freeBufferedFrames();
        engine->decoder_->resumeAfter(shown);
        releaseOnMain(std::move(engine));
    });
}

void PlayerEngine::closeDecoder()
{
    // Unusable at once for the main loop; closed behind whatever the queue is running.
    decoder_->markClosed();
    std::weak_ptr<PlayerEngine> weak = weak_from_this();
    dispatchQueue_->async([weak] {
        auto engine = weak.lock();
        if (!engine) return;
        engine->decoder_->closeFile();
        releaseOnMain(std::move(engine));
    });
}

}  // namespace platform
