#pragma once

namespace platform {

// Sets the mixer's device as the program runs: SDL's sound card when one is wanted and SDL opens
// it, else the null device, pulled at the real rate by the run loop's clock so that what plays
// on it goes through its time silently. Returns whether the sound card is in use.
bool useAudioDevice(bool wantSoundCard);

}  // namespace platform
