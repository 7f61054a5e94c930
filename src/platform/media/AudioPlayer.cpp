/*
 * Decodes a whole clip to PCM once at creation; each play converts it to the shared mixer's device
 * format and adds a fresh ClipSource to the mixer, and stop and the destructor take that source
 * back out.
 */
#include "platform/media/AudioPlayer.h"

#include "platform/base/FileIo.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/CafFile.h"
#include "platform/media/ClipSource.h"
#include "platform/media/PcmAudio.h"
#include "platform/media/WaveFile.h"

namespace platform {

namespace {

std::optional<PcmAudio> readClip(std::string_view bytes)
{
    // The bytes are sniffed, WAVE first, then CAF; anything else yields no clip, and so no player.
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

}  // namespace

std::unique_ptr<AudioPlayer> AudioPlayer::withData(std::string_view data)
{
    auto audio = clipOrNothing(data);
    if (!audio) return nullptr;
    return std::unique_ptr<AudioPlayer>(new AudioPlayer(std::move(audio)));
}

std::unique_ptr<AudioPlayer> AudioPlayer::withContentsOfFile(const std::string& path)
{
    auto bytes = FileIo::read(path);
    if (!bytes) return nullptr;
    return withData(*bytes);
}

AudioPlayer::AudioPlayer(std::unique_ptr<PcmAudio> audio) : audio_(std::move(audio)) {}

AudioPlayer::~AudioPlayer() { stop(); }

bool AudioPlayer::play()
{
    // Stopping first makes a repeat play start from the beginning instead of adding a second
    // sound.
    stop();
    auto device = AudioMixer::shared().device();
    auto samples = device->convert(audio_->samples.data(), audio_->frames(), audio_->sampleRate, audio_->channels);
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

// A clip that has played out is still held until stop, so this reads the source's own finished
// flag.
bool AudioPlayer::isPlaying() const { return source_ && !source_->finished(); }

double AudioPlayer::duration() const
{
    // A clip with no positive sample rate reports 0 seconds.
    return audio_->sampleRate > 0 ? static_cast<double>(audio_->frames()) / audio_->sampleRate : 0;
}

}  // namespace platform
