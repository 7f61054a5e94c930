#include "platform/media/audio/AudioDeviceChoice.h"

#include "platform/media/audio/AudioMixer.h"
#include "platform/media/audio/NullAudioDevice.h"
#include "platform/media/audio/SdlAudioDevice.h"

#include <memory>

namespace platform {

bool useAudioDevice(bool wantSoundCard)
{
    if (wantSoundCard) {
        if (auto device = SdlAudioDevice::open()) {
            AudioMixer::shared().setDevice(device);
            return true;
        }
    }
    // Nothing pulls a null device by itself: a sound whose position follows what was played
    // (a sound-only resource in the movie player) would stand still and its player wait on it. What it pulls goes nowhere: it keeps none of it.
    auto device = std::make_shared<NullAudioDevice>();
    device->followClock(true, false);
    AudioMixer::shared().setDevice(device);
    return false;
}

}  // namespace platform
