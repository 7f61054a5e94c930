/*
 * Turns clip bytes into a player that plays through the mixer. withData reads WAVE, then CAF, into
 * PcmAudio; play() hands a ClipSource of device floats to the mixer and stop() removes it.
 * prepare() decodes, reads and converts on a serial queue or a test's worker and posts the player
 * to the run loop; live Preparation objects are counted to report how many are pending. A prepared
 * player's first play() uses its ahead conversion while the device's rate and channels still
 * match.
 */
#include "platform/media/audio/AudioPlayer.h"

#include "platform/base/FileIo.h"
#include "platform/base/RunLoop.h"
#include "platform/base/SerialQueue.h"
#include "platform/media/audio/AudioDevice.h"
#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/CafFile.h"
#include "platform/media/audio/ClipSource.h"
#include "platform/media/audio/PcmAudio.h"
#include "platform/media/audio/WaveFile.h"

#include <atomic>

namespace platform {

namespace {

// Changed only by Preparation's constructor and destructor, so it counts jobs still held
// somewhere.
std::atomic<size_t> preparationsAlive{0};

SerialQueue& preparingQueue()
{
    static auto* queue = new SerialQueue;
    return *queue;
}

// A test's own worker; none in the program.
AudioPlayer::Worker& testWorker()
{
    static auto* worker = new AudioPlayer::Worker;
    return *worker;
}

std::optional<PcmAudio> readClip(std::string_view bytes)
{
    // WAVE is tried first; bytes that are neither, AMR included, give nothing.
    if (WaveFile::looksLikeWave(bytes)) return WaveFile::read(bytes);
    if (CafFile::looksLikeCaf(bytes)) return CafFile::read(bytes);
    return std::nullopt;
}

std::unique_ptr<PcmAudio> clipOrNothing(std::string_view bytes)
{
    auto audio = readClip(bytes);
    if (!audio) return nullptr;
    return std::make_unique<PcmAudio>(std::move(*audio));
}

// One preparation: the worker fills it, then gives it up to the run loop. It is under way until
// the loop has run its result or dropped it.
struct Preparation {
    Preparation() { ++preparationsAlive; }
    ~Preparation() { --preparationsAlive; }
    Preparation(const Preparation&) = delete;
    Preparation& operator=(const Preparation&) = delete;

    std::string bytes;
    AudioPlayer::Decode decode;
    AudioPlayer::Ready ready;
    std::unique_ptr<AudioPlayer> player;
};

}  // namespace

void AudioPlayer::prepare(std::string bytes, Decode decode, Ready ready)
{
    auto job = std::make_shared<Preparation>();
    job->bytes = std::move(bytes);
    job->decode = std::move(decode);
    job->ready = std::move(ready);
    // The job moves into the work, then into the posted task, so it stays alive and counted until
    // that task has run or been destroyed unrun.
    auto work = [job = std::move(job)]() mutable {
        if (job->decode) job->bytes = job->decode(std::move(job->bytes));
        job->player = withData(job->bytes);
        // The raw bytes are dropped before conversion, so they and the converted floats are never
        // held together.
        job->bytes = std::string();
        if (job->player) job->player->convertAhead();
        RunLoop::main().post([job = std::move(job)] { job->ready(std::move(job->player)); });
    };
    // A set test worker (a non-empty function) takes the work; otherwise it queues behind earlier
    // preparations.
    if (const Worker& worker = testWorker())
        worker(std::move(work));
    else
        preparingQueue().async(std::move(work));
}

size_t AudioPlayer::preparationsUnderWay() { return preparationsAlive.load(); }

void AudioPlayer::setWorkerForTest(Worker worker) { testWorker() = std::move(worker); }

std::unique_ptr<AudioPlayer> AudioPlayer::withData(std::string_view data)
{
    auto audio = clipOrNothing(data);
    if (!audio) return nullptr;
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(std::move(audio)));
}

std::unique_ptr<AudioPlayer> AudioPlayer::withContentsOfFile(const std::string& path, size_t maxBytes)
{
    auto bytes = FileIo::readAtMost(path, maxBytes);
    if (!bytes) return nullptr;
    return withData(*bytes);
}

AudioPlayer::AudioPlayer(std::unique_ptr<PcmAudio> audio) : audio_(std::move(audio)) {}

AudioPlayer::~AudioPlayer() { stop(); }

void AudioPlayer::convertAhead()
{
    auto device = AudioMixer::shared().device();
    convertedRate_ = device->sampleRate();
    convertedChannels_ = device->channels();
    converted_ = device->convert(audio_->samples.data(), audio_->frames(), audio_->sampleRate, audio_->channels);
}

bool AudioPlayer::play()
{
    stop();
    auto device = AudioMixer::shared().device();
    // What was converted ahead serves the first play, unless the device changed meanwhile.
    std::vector<float> samples = std::move(converted_);
    // Example: converted ahead for 48000 Hz stereo, but the device now runs at 44100 Hz, so the
    // clip is converted again here.
    if (convertedRate_ != device->sampleRate() || convertedChannels_ != device->channels())
        samples = device->convert(audio_->samples.data(), audio_->frames(), audio_->sampleRate, audio_->channels);
    // The ahead state is cleared, so every later play converts afresh.
    convertedRate_ = convertedChannels_ = 0;
    converted_ = {};
    source_ = std::make_shared<ClipSource>(std::move(samples), device->channels());
    AudioMixer::shared().add(source_);
    return true;
}

void AudioPlayer::stop()
{
    if (!source_) return;
    AudioMixer::shared().remove(source_.get());
    source_.reset();
}

// Reaching the end does not remove the source; only stop() or the destructor does.
bool AudioPlayer::isPlaying() const { return source_ && !source_->finished(); }

size_t AudioPlayer::samplesHeld() const
{
    return audio_->samples.size() + converted_.size() + (source_ ? source_->sampleCount() : 0);
}

double AudioPlayer::duration() const
{
    // Example: 80000 frames at 8000 Hz give 10 s; a rate of 0 gives 0.
    return audio_->sampleRate > 0 ? static_cast<double>(audio_->frames()) / audio_->sampleRate : 0;
}

}  // namespace platform
