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

bool PlayerEngine::decodeQueueSettled() const
{
    if (opening_) return false;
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
            bufferedDuration_ = bufferedDuration_ + frame->duration;
        }
    }
    if (decoder_->validAudio() && (!video || audioEnabled_)) {
        std::lock_guard lock(audioMutex_);
        for (const auto& frame : frames) {
            if (frame->type != MovieFrameType::Audio) continue;
            audioFrames_.push_back(std::static_pointer_cast<AudioFrame>(frame));
            if (!video) bufferedDuration_ = bufferedDuration_ + frame->duration;
        }
        if (!video) {
            for (auto it = frames.rbegin(); it != frames.rend(); ++it)
                if ((*it)->type == MovieFrameType::Artwork) {
                    artworkFrame_ = std::static_pointer_cast<ArtworkFrame>(*it);
                    break;
                }
        }
    }
    return playing_ && bufferedDuration_ < maxBufferedDuration_;
}

void PlayerEngine::freeBufferedFrames()
{
    std::deque<std::shared_ptr<VideoFrame>> video;
    std::deque<std::shared_ptr<AudioFrame>> audio;
    std::shared_ptr<AudioFrame> current;
    {
        std::lock_guard lock(videoMutex_);
        video.swap(videoFrames_);
    }
    {
        std::lock_guard lock(audioMutex_);
        audio.swap(audioFrames_);
        current = std::move(currentAudioFrame_);
        currentAudioFramePos_ = 0;
    }
    bufferedDuration_ = 0;
}

// ---- the clock ----

void PlayerEngine::play()
{
    if (playing_ || !decoder_ || (!decoder_->validVideo() && !decoder_->validAudio()) || interrupted_) return;
    playing_ = true;
    interrupted_ = false;
    disableUpdateHUD_ = false;
    tickCorrectionTime_ = 0;
    tickCounter_ = 0;
    asyncDecodeFrames();
    scheduleTick(kFirstTickDelay);
    if (decoder_->validAudio() && audioEnabled_) enableAudio(true);
}

void PlayerEngine::pause()
{
    if (!playing_) return;
    playing_ = false;
    enableAudio(false);
}

void PlayerEngine::scheduleTick(double delay)
{
    // A scheduled tick keeps the engine and its pane until it has run.
    auto self = shared_from_this();
    std::shared_ptr<PlayerEngineHost> pane = host();
    RunLoop::main().performAfter(self, "tick", Value(), seconds(delay), [self, pane](const Value&) { self->tick(); });
}

void PlayerEngine::tick()
{
    if (buffered_ && (bufferedDuration_ > minBufferedDuration_ || decoder_->isEOF())) {
        tickCorrectionTime_ = 0;
        buffered_ = false;
        if (auto pane = host()) pane->setSpinning(false);
    }
    double interval = buffered_ ? 0 : presentFrame();
    if (playing_) {
        size_t left = (decoder_->validVideo() ? queuedVideoFrames() : 0) +
                      (decoder_->validAudio() ? queuedAudioFrames() : 0);
        if (left == 0 && decoder_->isEOF()) {
            pause();
            updateHUD();
            return;
        }
        if (left == 0 && minBufferedDuration_ > 0 && !buffered_) {
            buffered_ = true;
            if (auto pane = host()) pane->setSpinning(true);
        }
        if (left == 0 || bufferedDuration_ <= minBufferedDuration_) asyncDecodeFrames();
        scheduleTick(std::max(interval + tickCorrection(), kShortestTick));
    }
    if (tickCounter_++ % 3 == 0) updateHUD();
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

double PlayerEngine::presentFrame()
{
    auto pane = host();
    if (decoder_->validVideo()) {
        std::shared_ptr<VideoFrame> frame;
        {
            std::lock_guard lock(videoMutex_);
            if (!videoFrames_.empty()) {
                frame = std::move(videoFrames_.front());
                videoFrames_.pop_front();
                bufferedDuration_ = bufferedDuration_ - frame->duration;
            }
        }
        if (!frame) return 0;
        if (pane) pane->drawVideoFrame(frame);
        moviePosition_ = frame->position;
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
            std::shared_ptr<AudioFrame>& first = audioFrames_.front();
            size_t count = audioFrames_.size();
            if (video) {
                double delta = moviePosition_ - first->position;
                if (delta < -kAudioSyncWindow) break;   // ahead of the picture: held back
                if (delta > kAudioSyncWindow && count > 1) {   // behind: dropped
                    audioFrames_.pop_front();
                    continue;
                }
            } else {
                moviePosition_ = first->position;
                bufferedDuration_ = bufferedDuration_ - first->duration;
            }
            currentAudioFrame_ = std::move(first);
            audioFrames_.pop_front();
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
    bool wasPlaying = playing_;
    playing_ = false;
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
    position = std::min(decoder_->duration() - 1, std::max(0.0, position));
    std::weak_ptr<PlayerEngine> weak = weak_from_this();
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
            else if (!decoder_->isNetwork()) (*history_)[path_] = static_cast<float>(moviePosition_);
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
        play();
        return;
    }
    closeDecoder();
    if (auto pane = host()) pane->outOfMemory();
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
