/*
 * Opens the default SDL playback device for float samples and fills each buffer from the Render
 * callback. On request it opens the default capture device, fixed at kCaptureRate mono 16-bit, and
 * hands each buffer to the Capture callback. It also converts clips to the playback device's rate
 * and channels through an SDL audio stream. The callbacks run on SDL's audio threads, so render_
 * and capture_ change only under SDL's device lock or once the device is closed. Each open()
 * starts SDL's audio subsystem, and the destructor or a failed open quits it again.
 */
#include "platform/media/audio/SdlAudioDevice.h"

#include "platform/base/Log.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::open(int sampleRate, int channels)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        debugLog("audio: SDL starts no audio: %s", SDL_GetError());
        return nullptr;
    }
    // Made before the device is opened, so its address can travel as the callback's userdata. It
    // uses plain new because the constructor is private.
    std::shared_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = &SdlAudioDevice::playbackCallback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // Rate and channel changes are accepted and read back from `have`. The float format is not, so
    // SDL converts to it and the callback always reads floats. The device starts paused until
    // openPlayback().
    device->playbackId_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                              SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device->playbackId_ == 0) {
        debugLog("audio: SDL opens no playback device: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->sampleRate_ = have.freq;
    device->channels_ = have.channels;
    return device;
}

SdlAudioDevice::~SdlAudioDevice()
{
    closeCapture();
    // Closing the playback device waits out its callback, so render_ is no longer used when the
    // members go.
    SDL_CloseAudioDevice(playbackId_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::playbackCallback(void* self, uint8_t* stream, int length)
{
    auto* device = static_cast<SdlAudioDevice*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    // length is in bytes: 8192 bytes of stereo floats is 1024 frames.
    const int frames = length / static_cast<int>(sizeof(float)) / device->channels_;
    if (device->render_) device->render_(out, frames);
    else std::fill(out, out + length / static_cast<int>(sizeof(float)), 0.0f);
}

bool SdlAudioDevice::openPlayback(Render render)
{
    // SDL's lock keeps the callback from reading render_ while it is replaced.
    SDL_LockAudioDevice(playbackId_);
    render_ = std::move(render);
    SDL_UnlockAudioDevice(playbackId_);
    SDL_PauseAudioDevice(playbackId_, 0);
    return true;
}

void SdlAudioDevice::closePlayback()
{
    // Destroyed at the end of the function, after the unlock, so what the old Render holds is
    // freed outside SDL's lock.
    Render old;
    SDL_LockAudioDevice(playbackId_);   // waits for a running callback
    old = std::move(render_);
    render_ = nullptr;
    SDL_UnlockAudioDevice(playbackId_);
    SDL_PauseAudioDevice(playbackId_, 1);
}

void SdlAudioDevice::captureCallback(void* self, uint8_t* stream, int length)
{
    auto* device = static_cast<SdlAudioDevice*>(self);
    // Capture is mono, so the count of 16-bit samples is also the count of frames.
    if (device->capture_)
        device->capture_(reinterpret_cast<const int16_t*>(stream), static_cast<size_t>(length) / sizeof(int16_t));
}

bool SdlAudioDevice::openCapture(Capture capture)
{
    closeCapture();
    SDL_AudioSpec want{};
    want.freq = kCaptureRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 256;
    want.callback = &SdlAudioDevice::captureCallback;
    want.userdata = this;
    // capture_ is in place before the device exists; a failed open clears it again.
    capture_ = std::move(capture);
    // No changes allowed: SDL converts whatever the microphone gives.
    captureId_ = SDL_OpenAudioDevice(nullptr, 1, &want, nullptr, 0);
    if (captureId_ == 0) {
        debugLog("audio: SDL opens no capture device: %s", SDL_GetError());
        capture_ = nullptr;
        return false;
    }
    SDL_PauseAudioDevice(captureId_, 0);
    return true;
}

void SdlAudioDevice::closeCapture()
{
    if (captureId_ == 0) return;
    SDL_CloseAudioDevice(captureId_);   // returns after the last callback
    captureId_ = 0;
    // No callback runs any more, so capture_ is cleared without a lock.
    capture_ = nullptr;
}

namespace {

// Appends what the stream holds converted; false when SDL fails.
bool drain(SDL_AudioStream* stream, std::vector<float>& out)
{
    // A negative count is an SDL error and gives false; zero means nothing to take and gives true.
    const int available = SDL_AudioStreamAvailable(stream);
    if (available <= 0) return available == 0;
    const size_t at = out.size();
    // Room for the available bytes as floats (4000 bytes is 1000 floats). The resize after the get
    // keeps only what SDL actually gave.
    out.resize(at + static_cast<size_t>(available) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream, out.data() + at, available);
    out.resize(at + (got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0));
    return got >= 0;
}

}  // namespace

// SDL's resampler, fed a second at a time so that its own buffers stay small beside the output.
std::vector<float> SdlAudioDevice::convert(const int16_t* samples, size_t frames, int rate, int channels) const
{
    // The frames are first cut by convertibleFrames(); none left, or no channels, gives an empty
    // clip.
    frames = convertibleFrames(frames, rate);
    if (frames == 0 || channels <= 0) return {};
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), rate, AUDIO_F32SYS,
                                                 static_cast<Uint8>(channels_), sampleRate_);
    // Without a stream, the base class's conversion is used instead.
    if (!stream) return AudioDevice::convert(samples, frames, rate, channels);
    std::vector<float> out;
    // Room for the whole output: 22050 frames at 22050 Hz into a 48000 Hz stereo device reserves
    // 48001 × 2 floats.
    out.reserve((static_cast<size_t>(static_cast<double>(frames) * sampleRate_ / rate) + 1) *
                static_cast<size_t>(channels_));
    // One second of input frames per put keeps SDL's buffers small.
    const size_t chunk = static_cast<size_t>(rate);
    bool converted = true;
    // The loop stops at the first failed put or drain.
    for (size_t done = 0; converted && done < frames; done += chunk) {
        const size_t count = std::min(chunk, frames - done) * static_cast<size_t>(channels);
        converted = SDL_AudioStreamPut(stream, samples + done * static_cast<size_t>(channels),
                                       static_cast<int>(count * sizeof(int16_t))) == 0 &&
                    drain(stream, out);
    }
    // Flushing gives out what the resampler still holds after the last put.
    converted = converted && SDL_AudioStreamFlush(stream) == 0 && drain(stream, out);
    SDL_FreeAudioStream(stream);
    // A failure gives an empty clip, not part of one; the stream is freed on every path first.
    if (!converted) return {};
    return out;
}

}  // namespace platform
