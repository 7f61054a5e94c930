/*
 * Converts short voice clips between AMR-NB and other audio forms with the opencore codec.
 * Decoding unwraps a 3GP file when the AMR magic is missing and reads the first frame to learn its
 * size and header byte. decodeFrames then decodes that frame and each later one found by scanning
 * for the same header byte, writing 16-bit mono 8 kHz samples behind a WAV header filled in last,
 * once the frame count is known. Encoding finds the sample bytes of a CAF file, or takes raw PCM,
 * folds each 160-sample block to 16-bit mono and encodes it at 12.2 kbit/s.
 */
#include "platform/media/audio/AmrCodec.h"

#include "platform/base/AppPaths.h"
#include "platform/base/Log.h"
#include "platform/media/audio/PcmAudio.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kAmrMagic = "#!AMR\n";
// Big enough for the largest frame: the 12.2 kbit/s type is 32 bytes with its header (see
// amrFrameBytes).
constexpr size_t kFrameBufferBytes = 32;
// 160 samples at 8000 Hz make 20 ms, so 50 frames make a second.
constexpr size_t kFrameSamples = 160;
constexpr size_t kFramePcmBytes = kFrameSamples * 2;
// RIFF, its size, WAVE, "fmt ", its length, the 20-byte format chunk, "data" and its length:
// 4+4+4+4+4+20+4+4 = 48, the bytes appendWavHeader writes.
constexpr size_t kWavHeaderBytes = 48;
constexpr int kAmrRate = 8000;
// The longest clip a player takes: the frames past it are not decoded.
constexpr size_t kMostFrames = platform::PcmAudio::longestFrames(kAmrRate) / kFrameSamples;
constexpr int kSpeechBitRates[8] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
// Types 8 to 15 (comfort noise and no data), with the header byte.
constexpr int kOtherFrameBytes[8] = {6, 7, 6, 6, 1, 1, 1, 1};

const uint8_t* bytes(std::string_view data) { return reinterpret_cast<const uint8_t*>(data.data()); }

void appendLe16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void appendLe32(std::string& out, uint32_t v)
{
    appendLe16(out, static_cast<uint16_t>(v & 0xFFFF));
    appendLe16(out, static_cast<uint16_t>(v >> 16));
}

bool isAmr(std::string_view data) { return data.substr(0, kAmrMagic.size()) == kAmrMagic; }

// Decodes the frames of AMR data (magic included) after its first frame, which is given.
std::string decodeFrames(std::string_view amr, size_t pos, uint8_t* frame, int frameSize, uint8_t header)
{
    const uint8_t* data = bytes(amr);
    const size_t length = amr.size();
    std::string wav;
    // Only a reserve estimate: bytes skipped between frames make fewer frames than this.
    const size_t mostFrames = std::min((length - pos) / static_cast<size_t>(frameSize), kMostFrames);
    wav.reserve(kWavHeaderBytes + mostFrames * kFramePcmBytes);
    // A placeholder for the header, replaced at the end once the frame count is known.
    wav.resize(kWavHeaderBytes);

    void* decoder = Decoder_Interface_init();
    uint32_t frames = 0;
    int16_t samples[kFrameSamples];
    // Starts at the first frame's size, so pos moves past that frame after it is decoded.
    size_t taken = static_cast<size_t>(frameSize);
    do {
        std::memset(samples, 0, sizeof samples);
        Decoder_Interface_Decode(decoder, frame, samples, 0);
        wav.append(reinterpret_cast<const char*>(samples), sizeof samples);
        ++frames;
        pos += taken;
        // The next frame's taken bytes include any skipped before its header; 0 ends the loop, at
        // the data's end or at kMostFrames.
        taken = frames < kMostFrames ? amrTakeNextFrame(data, pos, length, frame, frameSize, header) : 0;
    } while (taken != 0);
    platform::debugLog("frame = %d", static_cast<int>(frames));
    Decoder_Interface_exit(decoder);

    std::string head;
    appendWavHeader(head, frames);
    wav.replace(0, kWavHeaderBytes, head);
    return wav;
}

}  // namespace

uint16_t be16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

uint32_t be32At(const uint8_t* p) { return static_cast<uint32_t>(be16At(p)) << 16 | be16At(p + 2); }

uint64_t be64At(const uint8_t* p) { return static_cast<uint64_t>(be32At(p)) << 32 | be32At(p + 4); }

int roundHalfUp(double value) { return static_cast<int>(value + 0.5); }

int amrFrameBytes(uint8_t header)
{
    // The frame type sits in bits 3 to 6 of the header byte.
    const int type = (header >> 3) & 15;
    // E.g. type 7: 12200 / 50 / 8 = 30.5 payload bytes a frame, rounded to 31, plus the header
    // byte is 32; type 0: 11.875 rounds to 12, giving 13.
    if (type < 8) return roundHalfUp(kSpeechBitRates[type] / 50.0 / 8.0) + 1;
    return kOtherFrameBytes[type - 8];
}

void appendWavHeader(std::string& out, uint32_t frames)
{
    // E.g. 50 frames give 16000 bytes, one second of 16-bit samples.
    const uint32_t dataBytes = frames * static_cast<uint32_t>(kFramePcmBytes);
    out.append("RIFF");
    // The bytes after this size field: the 48-byte header less the 8 of "RIFF" and the size.
    appendLe32(out, 40 + dataBytes);
    out.append("WAVE");
    out.append("fmt ");
    appendLe32(out, 20);      // the format chunk is 20 bytes long, not the usual 16
    appendLe16(out, 1);       // linear PCM
    appendLe16(out, 1);       // mono
    appendLe32(out, kAmrRate);
    appendLe32(out, 2 * kAmrRate);   // bytes a second
    appendLe16(out, 2);       // block alignment
    appendLe16(out, 16);
    // The four zero bytes that make the format chunk 20 long.
    appendLe32(out, 0);
    out.append("data");
    appendLe32(out, dataBytes);
}

size_t amrTakeFirstFrame(const uint8_t* data, size_t pos, size_t length, uint8_t* frame32, int& frameSize,
                         uint8_t& header)
{
    if (pos >= length) return 0;
    const uint8_t h = data[pos];
    const int size = amrFrameBytes(h);
    // A 1-byte type carries only its header, so it cannot start a clip; a frame running past the
    // data is refused as well.
    if (size == 1 || static_cast<size_t>(size) > length - pos) return 0;
    std::memset(frame32, 0, kFrameBufferBytes);
    std::memcpy(frame32, data + pos, static_cast<size_t>(size));
    frameSize = size;
    header = h;
    return static_cast<size_t>(size);
}

size_t amrTakeNextFrame(const uint8_t* data, size_t pos, size_t length, uint8_t* frame32, int frameSize,
                        uint8_t header)
{
    if (pos >= length) return 0;
    // Every later frame is taken to share the first frame's header byte: bytes before the next
    // match are skipped. E.g. pos 38, a match at 40 and frameSize 32 return 2 + 32 = 34.
    const auto* found = static_cast<const uint8_t*>(std::memchr(data + pos, header, length - pos));
    if (!found) return 0;
    const size_t start = static_cast<size_t>(found - data);
    if (static_cast<size_t>(frameSize) > length - start) return 0;
    std::memset(frame32, 0, kFrameBufferBytes);
    std::memcpy(frame32, found, static_cast<size_t>(frameSize));
    return start - pos + static_cast<size_t>(frameSize);
}

std::string threeGpToAmrData(std::string_view data)
{
    const uint8_t* p = bytes(data);
    // Input that is not this shape comes back unchanged, and the caller then rejects it for
    // lacking the AMR magic.
    if (data.size() < 50 || data.substr(4, 4) != "ftyp") {
        platform::debugLog("not android 3gp");
        return std::string(data);
    }
    const uint64_t ftypSize = be32At(p);
    uint64_t pos = 16;   // past the size, "ftyp", the major brand and the minor version
    // Past the major brand and minor version come whole 4-byte compatible brands; e.g. an ftyp of
    // 28 bytes puts the next box at 28 and its payload at 36.
    if (ftypSize > 16) pos += (ftypSize - 16) / 4 * 4;
    // Brands or a box header past the end, or a box shorter than its own header: not ours.
    if (pos + 8 > data.size()) return std::string(data);
    const uint32_t boxSize = be32At(p + pos);
    if (boxSize < 8) return std::string(data);
    pos += 8;
    // A box claiming more than is here was cut short in transfer: its whole frames still play.
    const size_t payload = static_cast<size_t>(std::min<uint64_t>(boxSize - 8, data.size() - pos));
    std::string amr;
    amr.reserve(kAmrMagic.size() + payload);
    amr.append(kAmrMagic);
    // The next box's payload is taken as raw AMR frames, behind the AMR magic.
    amr.append(data.substr(static_cast<size_t>(pos), payload));
    return amr;
}

std::optional<std::string> amrDataToWavData(std::string_view data)
{
    if (data.empty()) return std::nullopt;
    std::string unwrapped;
    std::string_view amr = data;
    if (!isAmr(amr)) {
        unwrapped = threeGpToAmrData(data);
        amr = unwrapped;
        if (!isAmr(amr)) return std::nullopt;
    }
    uint8_t frame[kFrameBufferBytes];
    int frameSize = 0;
    uint8_t header = 0;
    const size_t pos = kAmrMagic.size();
    // With no usable first frame, the AMR bytes themselves come back, not WAV.
    if (amrTakeFirstFrame(bytes(amr), pos, amr.size(), frame, frameSize, header) == 0) return std::string(amr);
    return decodeFrames(amr, pos, frame, frameSize, header);
}

size_t cafAudioDataOffset(std::string_view caf)
{
    if (caf.size() < 8 || caf.substr(0, 4) != "caff") return 0;
    const uint8_t* p = bytes(caf);
    uint64_t pos = 8;   // "caff", version and flags
    // The chunks must come in exactly this order, each with a 4-byte type and an 8-byte big-endian
    // size, of which only the low 32 bits are used.
    for (std::string_view type : {std::string_view("desc"), std::string_view("free"), std::string_view("data")}) {
        if (pos + 12 > caf.size() || caf.substr(static_cast<size_t>(pos), 4) != type) return 0;
        const uint64_t size = be64At(p + pos + 4) & 0xFFFFFFFFu;
        if (size == 0) return 0;
        pos += 12;
        // The data chunk's size is no bound: its samples run to the end of the bytes.
        if (type == "data") return static_cast<size_t>(pos);
        pos += size;
        if (pos > caf.size()) return 0;
    }
    return 0;
}

std::optional<std::string> cafDataToAmrData(std::string_view data, int channels, int bitsPerSample)
{
    // Logs the documents path only when debug logging is on and the paths are configured.
    if (platform::debugLogEnabled() && platform::AppPaths::isConfigured())
        platform::debugLog("documentPath=%s", platform::AppPaths::documentsDir().c_str());
    if (data.empty()) return std::nullopt;
    // A failed walk gives 0, and then the whole file, header included, is taken as samples.
    const size_t offset = cafAudioDataOffset(data);
    if (offset >= data.size()) return std::nullopt;
    return pcmDataToAmrData(bytes(data) + offset, data.size() - offset, channels, bitsPerSample);
}

size_t pcmTakeFrame(int16_t* samples160, const uint8_t* in, int channels, int bitsPerSample)
{
    // Bytes per sample frame, e.g. 4 for 16-bit stereo, so each block takes 640 bytes.
    const size_t step = static_cast<size_t>(bitsPerSample / 8 * channels);
    for (size_t i = 0; i < kFrameSamples; ++i) {
        const uint8_t* s = in + i * step;
        if (bitsPerSample == 8) {
            // An 8-bit byte is scaled by 128 (255 gives 32640); with two channels only the first
            // channel's byte is read.
            samples160[i] = static_cast<int16_t>(s[0] * 128);
        } else if (channels == 1) {
            std::memcpy(&samples160[i], s, 2);
        } else {
            int16_t left, right;
            std::memcpy(&left, s, 2);
            std::memcpy(&right, s + 2, 2);
            samples160[i] = static_cast<int16_t>(static_cast<int16_t>(left + right) >> 1);
        }
    }
    return kFrameSamples * step;
}

std::string pcmDataToAmrData(const uint8_t* pcm, size_t length, int channels, int bitsPerSample)
{
    std::string amr(kAmrMagic);
    // Any other layout gives the bare AMR magic with no frames.
    if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16)) return amr;
    const size_t frameBytes = kFrameSamples * static_cast<size_t>(bitsPerSample / 8 * channels);
    const size_t needed = std::max(frameBytes, kFramePcmBytes);
    // E.g. 1000 bytes of 16-bit mono: (1000 - 320) / 320 + 1 = 3 frames, and the last 40 bytes are
    // not encoded.
    const size_t frames = length >= needed ? (length - needed) / frameBytes + 1 : 0;
    amr.reserve(amr.size() + frames * kFrameBufferBytes);

    void* encoder = Encoder_Interface_init(0);
    int16_t samples[kFrameSamples];
    uint8_t frame[kFrameBufferBytes];
    size_t pos = 0;
    while (length - pos >= needed) {
        pos += pcmTakeFrame(samples, pcm + pos, channels, bitsPerSample);
        // MR122 is the 12.2 kbit/s mode, whose frames fit the 32-byte buffer; a frame the encoder
        // writes no bytes for is left out.
        const int written = Encoder_Interface_Encode(encoder, MR122, samples, frame, 0);
        if (written > 0) amr.append(reinterpret_cast<const char*>(frame), static_cast<size_t>(written));
    }
    Encoder_Interface_exit(encoder);
    return amr;
}
