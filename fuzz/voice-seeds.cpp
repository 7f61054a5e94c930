// Writes the voice codec's seed files from the codec tests' built inputs: AMR, the same frames
// in an Android 3GP box, and 16-bit PCM in CAF and WAVE files (with the reproducers of findings).
#include "messaging/AmrTestData.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

bool writeFile(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::string le(uint32_t v, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// A quarter second of a 440 Hz tone at 8000 Hz, 16-bit little-endian.
std::string tone()
{
    std::string pcm;
    for (int i = 0; i < 2000; ++i)
        pcm += le(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / 8000))), 2);
    return pcm;
}

std::string caf(const std::string& pcm)
{
    using namespace amrtest;
    // desc: 8000 Hz as a big-endian double, "lpcm", little-endian flag, 2 bytes, 1 frame, 1 channel, 16 bits.
    std::string desc = be64(0x40BF400000000000ULL) + "lpcm" + be32(2) + be32(2) + be32(1) + be32(1) + be32(16);
    return kCafHeader + cafChunk("desc", desc.size(), desc) + cafChunk("free", 4, std::string(4, '\0')) +
           cafChunk("data", pcm.size() + 4, be32(0) + pcm);
}

std::string wave(const std::string& pcm)
{
    std::string fmt = le(1, 2) + le(1, 2) + le(8000, 4) + le(16000, 4) + le(2, 2) + le(16, 2);
    return "RIFF" + le(static_cast<uint32_t>(36 + pcm.size()), 4) + "WAVEfmt " + le(16, 4) + fmt + "data" +
           le(static_cast<uint32_t>(pcm.size()), 4) + pcm;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: voice-seeds FOLDER\n");
        return 2;
    }
    using namespace amrtest;
    const std::string dir = argv[1];
    const std::string amr = kMagic + frames(12);
    const std::string pcm = tone();
    bool ok = writeFile(dir + "/frames.amr", amr) &&
              writeFile(dir + "/frames.3gp", threeGp(frames(12), 8 + 12 * 32)) &&
              writeFile(dir + "/tone.caf", caf(pcm)) && writeFile(dir + "/tone.wav", wave(pcm)) &&
              // A data chunk shorter than one frame (the reader once copied it into no storage).
              writeFile(dir + "/short-data.wav", wave(std::string(1, '\x01')));
    return ok ? 0 : 1;
}
