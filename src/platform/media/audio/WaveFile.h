#pragma once

#include "platform/media/audio/PcmAudio.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// WAVE data of 16-bit PCM. The reader walks the chunks: a "fmt " of 16 bytes or more (PCM,
// 16-bit, 1 or 2 channels, a rate a sound device takes) and a "data" chunk, cut to the bytes
// present and to the longest clip (PcmAudio); anything else is no WAVE.
class WaveFile {
public:
    static bool looksLikeWave(std::string_view bytes);
    static std::optional<PcmAudio> read(std::string_view bytes);
    // The usual 44-byte header and the samples.
    static std::string write(const PcmAudio& audio);
};

}  // namespace platform
