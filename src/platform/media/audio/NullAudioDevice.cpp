/*
 * Plays and captures without hardware, all by clocks it is handed. Playback is a Render callback
 * that runs only when something calls pull(): a test, a repeating run-loop timer, or the puller
 * thread. Capture is a run-loop timer that hands the Capture callback the tone samples due since
 * openCapture(). renderMutex_ is shared by pull() and the calls that change the format or the
 * Render.
 */
#include "platform/media/audio/NullAudioDevice.h"

#include "platform/base/RunLoop.h"

#include <chrono>
#include <cmath>

namespace platform {

namespace {
constexpr int kCaptureSamplesPerMilli = AudioDevice::kCaptureRate / 1000;
constexpr double kClockPullSeconds = 0.01;
constexpr double kCaptureDeliverSeconds = 0.02;
}  // namespace

NullAudioDevice::NullAudioDevice(int sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {}

NullAudioDevice::~NullAudioDevice()
{
    // The thread and the clock timer both call pull(), so both stop before capture closes and the
    // members go.
    stopPulling();
    followClock(false);
    closeCapture();
}

void NullAudioDevice::setFormat(int sampleRate, int channels)
{
    std::lock_guard<std::mutex> lock(renderMutex_);
    sampleRate_ = sampleRate;
    channels_ = channels;
}

bool NullAudioDevice::openPlayback(Render render)
{
    std::lock_guard<std::mutex> lock(renderMutex_);
    render_ = std::move(render);
    return true;
}

void NullAudioDevice::closePlayback()
{
    // Declared before the lock, the old Render is destroyed after the mutex is released, so
    // whatever it holds is freed outside the render lock.
    Render old;
    std::lock_guard<std::mutex> lock(renderMutex_);
    old = std::move(render_);
    render_ = nullptr;
}

bool NullAudioDevice::playbackOpen() const
{
    std::lock_guard<std::mutex> lock(renderMutex_);
    return static_cast<bool>(render_);
}

std::vector<float> NullAudioDevice::pull(int frames)
{
    std::lock_guard<std::mutex> lock(renderMutex_);
    // Zeroed first, so a closed playback gives silence of the full size. Zero frames gives an
    // empty block without calling the Render.
    std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(channels_.load()), 0.0f);
    if (render_ && frames > 0) render_(out.data(), frames);
    return out;
}

void NullAudioDevice::followClock(bool on, bool keepPlayed)
{
    if (clockTimer_) clockTimer_->invalidate();
    clockTimer_.reset();
    if (!on) return;
    // Counting restarts from now, so frames due from an earlier run are not pulled again.
    clockStartMicros_ = RunLoop::main().now().count();
    clockFrames_ = 0;
    keepPlayed_ = keepPlayed;
    clockTimer_ = Timer::schedule(seconds(kClockPullSeconds), true, nullptr, [this](Timer&) { pullByClock(); });
}

void NullAudioDevice::pullByClock()
{
    const int64_t elapsed = RunLoop::main().now().count() - clockStartMicros_;
    // Frames due are reckoned from the start each time, so rounding never adds up: 25,000 µs at
    // 44100 Hz is 1102 frames (1102.5 truncated).
    const uint64_t due = static_cast<uint64_t>(elapsed) * static_cast<uint64_t>(sampleRate_.load()) / 1000000u;
    if (due <= clockFrames_) return;
    std::vector<float> block = pull(static_cast<int>(due - clockFrames_));
    clockFrames_ = due;
    if (keepPlayed_) played_.insert(played_.end(), block.begin(), block.end());
}

std::vector<float> NullAudioDevice::takePlayed()
{
    std::vector<float> out;
    out.swap(played_);
    return out;
}

void NullAudioDevice::startPulling(int blockFrames)
{
    // A second call while the thread runs returns here instead of starting another thread.
    if (pulling_.exchange(true)) return;
    puller_ = std::thread([this, blockFrames] {
        using Clock = std::chrono::steady_clock;
        auto next = Clock::now();
        while (pulling_) {
            pull(blockFrames);
            // The deadline advances one block's duration from the previous deadline (256 frames at
            // 44100 Hz is 5804 µs), so time spent in pull() does not slow the average rate.
            next += std::chrono::microseconds(static_cast<int64_t>(blockFrames) * 1000000 / sampleRate_.load());
            std::this_thread::sleep_until(next);
        }
    });
}

void NullAudioDevice::stopPulling()
{
    // Only the call that turns pulling off joins the thread.
    if (!pulling_.exchange(false)) return;
    if (puller_.joinable()) puller_.join();
}

int16_t NullAudioDevice::toneSample(uint64_t index)
{
    // 440 Hz at a quarter of full scale: loud enough to encode, never clipping.
    constexpr double kTwoPi = 6.283185307179586;
    // An amplitude of 8000 keeps lround within int16_t range. The index runs on across deliveries,
    // so the tone has no jump between blocks.
    return static_cast<int16_t>(std::lround(8000.0 * std::sin(kTwoPi * 440.0 * static_cast<double>(index) / kCaptureRate)));
}

bool NullAudioDevice::openCapture(Capture capture)
{
    // A capture already open gets its last samples before it is replaced.
    closeCapture();
    if (captureFails_ || !capture) return false;
    capture_ = std::move(capture);
    captureStartMicros_ = RunLoop::main().now().count();
    captured_ = 0;
    captureTimer_ = Timer::schedule(seconds(kCaptureDeliverSeconds), true, nullptr, [this](Timer&) { deliverCapture(); });
    return true;
}

void NullAudioDevice::deliverCapture()
{
    if (!capture_) return;
    const int64_t elapsedMicros = RunLoop::main().now().count() - captureStartMicros_;
    // Only whole milliseconds count: 45,700 µs elapsed counts as 45 ms of samples, and the rest
    // comes with a later delivery.
    const uint64_t due = static_cast<uint64_t>(elapsedMicros / 1000) * kCaptureSamplesPerMilli;
    if (due <= captured_) return;
    std::vector<int16_t> samples(due - captured_);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = toneSample(captured_ + i);
    // Counted before the callback runs, so a callback that closes capture causes no second
    // delivery of these samples.
    captured_ = due;
    capture_(samples.data(), samples.size());
}

void NullAudioDevice::closeCapture()
{
    if (!capture_) return;
    // Samples due up to now are delivered before the callback is dropped.
    deliverCapture();
    if (captureTimer_) captureTimer_->invalidate();
    captureTimer_.reset();
    capture_ = nullptr;
}

}  // namespace platform
