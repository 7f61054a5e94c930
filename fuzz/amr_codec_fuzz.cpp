// The voice codec both ways: downloaded AMR or 3GP to WAVE, recorded CAF (and any PCM) to AMR,
// with the CAF and WAVE readers on the same bytes. What the codec writes must read back.
#include "FuzzEnvironment.h"

#include "platform/media/audio/AmrCodec.h"
#include "platform/media/audio/CafFile.h"
#include "platform/media/audio/WaveFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Encoding costs far more than decoding: the PCM turned into AMR is kept to a second.
constexpr size_t kMaxPcmBytes = 8000 * 2 * 2;

bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// Decoded WAVE data is read back by our own reader, as the clip player reads it.
void checkDecoded(const std::optional<std::string>& decoded)
{
    if (decoded && startsWith(*decoded, "RIFF") && !platform::WaveFile::read(*decoded)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::shared();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);

    checkDecoded(amrDataToWavData(bytes));
    (void)threeGpToAmrData(bytes);
    (void)platform::WaveFile::read(bytes);
    (void)cafAudioDataOffset(bytes);
    if (auto caf = platform::CafFile::read(bytes)) {
        if (std::optional<std::string> amr = cafDataToAmrData(bytes.substr(0, kMaxPcmBytes + 4096), caf->channels, 16))
            checkDecoded(amrDataToWavData(*amr));
    }

    // Any bytes as PCM of the shapes a recording may have (and some it may not).
    FuzzedDataProvider input(data, size);
    const int channels = input.ConsumeIntegralInRange(0, 3);
    const int bits = input.PickValueInArray({8, 16, 0, 24});
    std::string pcm = input.ConsumeBytesAsString(kMaxPcmBytes);
    std::string amr = pcmDataToAmrData(reinterpret_cast<const uint8_t*>(pcm.data()), pcm.size(), channels, bits);
    if (!startsWith(amr, "#!AMR\n")) std::abort();
    checkDecoded(amrDataToWavData(amr));
    return 0;
}
