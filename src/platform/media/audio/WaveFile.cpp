/*
 * Reads and writes RIFF WAVE bytes held in memory. read() walks the chunks after the 12-byte
 * header, takes the format from "fmt ", and returns at the first "data" chunk. write() builds a
 * fixed 44-byte header with one "fmt " and one "data" chunk. The little-endian helpers handle
 * every multi-byte header field.
 */
#include "platform/media/audio/WaveFile.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

uint32_t le32(const char* p)
{
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    // The top byte is shifted as uint32_t, since shifting a byte of 0x80 or more by 24 within int
    // would reach its sign bit.
    return static_cast<uint32_t>(u[0] | u[1] << 8 | u[2] << 16) | static_cast<uint32_t>(u[3]) << 24;
}

uint16_t le16(const char* p)
{
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(u[0] | u[1] << 8);
}

void putLe32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putLe16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

bool WaveFile::looksLikeWave(std::string_view bytes)
{
    // Bytes 4 to 7 hold the RIFF size and are not checked here.
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE";
}

std::optional<PcmAudio> WaveFile::read(std::string_view bytes)
{
    if (!looksLikeWave(bytes)) return std::nullopt;
    PcmAudio audio;
    bool haveFormat = false;
    size_t pos = 12;
    // pos never passes the end, because the padding check below stops the walk first, so this
    // subtraction cannot wrap.
    while (bytes.size() - pos >= 8) {
        const std::string_view type = bytes.substr(pos, 4);
        const size_t declared = le32(bytes.data() + pos + 4);
        pos += 8;
        // A chunk that claims more than is present is read as far as the bytes go.
        const size_t size = std::min(declared, bytes.size() - pos);
        const char* content = bytes.data() + pos;
        if (type == "fmt ") {
            if (size < 16) return std::nullopt;
            const uint16_t format = le16(content);
            audio.channels = le16(content + 2);
            audio.sampleRate = static_cast<int>(le32(content + 4));
            const uint16_t bits = le16(content + 14);
            // The rate is judged on the raw unsigned field, so a value too large for int cannot
            // pass as a wrapped one.
            if (format != 1 || bits != 16 || audio.channels < 1 || audio.channels > 2 ||
                !PcmAudio::takesRate(le32(content + 4)))
                return std::nullopt;
            haveFormat = true;
        } else if (type == "data") {
            // A "data" chunk before any "fmt " has no format to be read by.
            if (!haveFormat) return std::nullopt;
            const size_t frameBytes = 2 * static_cast<size_t>(audio.channels);
            // Bytes of a partial frame are dropped: 10 bytes of stereo are 2 frames, 4 samples.
            const size_t frames = std::min(size / frameBytes, PcmAudio::longestFrames(audio.sampleRate));
            audio.samples.resize(frames * static_cast<size_t>(audio.channels));
            // Less than one frame leaves no storage to copy into (memcpy to null is undefined).
            if (!audio.samples.empty()) std::memcpy(audio.samples.data(), content, audio.samples.size() * 2);
            return audio;
        }
        // Chunks are padded to an even size.
        if (declared + (declared & 1) > bytes.size() - pos) break;
        // An odd size advances one byte more: a declared 3 moves pos by 4.
        pos += declared + (declared & 1);
    }
    return std::nullopt;
}

std::string WaveFile::write(const PcmAudio& audio)
{
    const uint32_t dataBytes = static_cast<uint32_t>(audio.samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out.append("RIFF");
    // The RIFF size counts everything after its own 8 bytes: 36 bytes of header plus the samples.
    putLe32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    putLe32(out, 16);
    putLe16(out, 1);
    putLe16(out, static_cast<uint16_t>(audio.channels));
    putLe32(out, static_cast<uint32_t>(audio.sampleRate));
    // Byte rate, then block align below: 44100 Hz stereo gives 176400 and 4.
    putLe32(out, static_cast<uint32_t>(audio.sampleRate * audio.channels * 2));
    putLe16(out, static_cast<uint16_t>(audio.channels * 2));
    putLe16(out, 16);
    out.append("data");
    putLe32(out, dataBytes);
    out.append(reinterpret_cast<const char*>(audio.samples.data()), dataBytes);
    return out;
}

}  // namespace platform
