/*
 * Reads and writes CAF files of 16-bit linear PCM. read() walks the chunks after the 8-byte file
 * header, keeps the latest desc chunk and turns the first data chunk into PcmAudio. Writing takes
 * create(), append() and finish() in that order: the header goes out with a data size covering
 * only the edit count, samples are added little-endian and counted, and the size is patched at the
 * end. One mutex guards all three, since append runs on the capture thread.
 */
#include "platform/media/audio/CafFile.h"

#include "platform/base/FileIo.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr uint32_t kLittleEndianFlag = 2;
constexpr uint32_t kFloatFlag = 1;
constexpr uint32_t kEditCountBytes = 4;
// Room the desktop leaves for the header to grow, as recorders on the phone do.
constexpr uint32_t kFreeBytes = 4;

// The file is written anew, never through a link (its target may lie anywhere) nor into a FIFO
// (which would hold the writer until a reader came) or a device: whatever stands in its place
// that is no plain file is set aside first, as a damaged file is.
std::FILE* openAnew(const std::string& path)
{
    struct stat info {};
    // Anything at the path that is not a plain file is set aside; a missing path fails lstat and
    // is simply created.
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) FileIo::setAside(path, {}, 3);
    // O_NOFOLLOW refuses a link that appeared since the check, O_NONBLOCK keeps a FIFO from
    // holding the open, and 0600 keeps a new file to its owner.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    struct stat opened {};
    // Checked again on the open descriptor, so whatever took the path between lstat and open is
    // refused unless it is a plain file.
    std::FILE* file = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) ? ::fdopen(fd, "wb") : nullptr;
    if (!file) ::close(fd);
    return file;
}

uint32_t be32(const char* p)
{
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return static_cast<uint32_t>(u[0]) << 24 | static_cast<uint32_t>(u[1] << 16 | u[2] << 8 | u[3]);
}

uint64_t be64(const char* p) { return static_cast<uint64_t>(be32(p)) << 32 | be32(p + 4); }

void putBe32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void putBe64(std::string& out, uint64_t v)
{
    putBe32(out, static_cast<uint32_t>(v >> 32));
    putBe32(out, static_cast<uint32_t>(v));
}

void putChunkHeader(std::string& out, const char* type, uint64_t size)
{
    out.append(type, 4);
    putBe64(out, size);
}

struct Description {
    double sampleRate = 0;
    uint32_t flags = 0;
    int channels = 0;
    int bits = 0;
    bool linearPcm = false;
};

// Fields at the offsets create() writes: rate as a big-endian double at 0, format at 8, flags at
// 12, channels at 24, bits at 28.
Description readDescription(const char* p)
{
    Description d;
    d.sampleRate = std::bit_cast<double>(be64(p));
    d.linearPcm = std::string_view(p + 8, 4) == "lpcm";
    d.flags = be32(p + 12);
    d.channels = static_cast<int>(be32(p + 24));
    d.bits = static_cast<int>(be32(p + 28));
    return d;
}

}  // namespace

bool CafFile::looksLikeCaf(std::string_view bytes) { return bytes.size() >= 8 && bytes.substr(0, 4) == "caff"; }

std::optional<PcmAudio> CafFile::read(std::string_view bytes)
{
    if (!looksLikeCaf(bytes)) return std::nullopt;
    std::optional<Description> desc;
    size_t pos = 8;
    // A chunk needs 12 bytes for its type and size; pos never passes size(), so the subtraction
    // cannot wrap.
    while (bytes.size() - pos >= 12) {
        const std::string_view type = bytes.substr(pos, 4);
        const uint64_t declared = be64(bytes.data() + pos + 4);
        pos += 12;
        const size_t present = bytes.size() - pos;
        if (type == "desc") {
            // A desc shorter than 32 bytes, declared or present, gives nothing.
            if (declared < 32 || present < 32) return std::nullopt;
            desc = readDescription(bytes.data() + pos);
        } else if (type == "data") {
            if (!desc || !desc->linearPcm || (desc->flags & kFloatFlag) || desc->bits != 16 || desc->channels < 1 ||
                desc->channels > 2 || !PcmAudio::takesRate(desc->sampleRate) || present < kEditCountBytes)
                return std::nullopt;
            // Only the AMR codec takes the edit count as samples; a player skips it.
            const size_t size = declared == UINT64_MAX || declared > present ? present : static_cast<size_t>(declared);
            // Example: a declared size of 16004 gives 16000 sample bytes, 8000 mono frames, one
            // second at 8000 Hz; an all-ones size, or one past the end, takes what is present.
            const size_t sampleBytes = size < kEditCountBytes ? 0 : size - kEditCountBytes;
            PcmAudio audio;
            audio.sampleRate = static_cast<int>(desc->sampleRate);
            audio.channels = desc->channels;
            const size_t frameBytes = 2 * static_cast<size_t>(audio.channels);
            // Whole frames only, capped at the longest clip; a trailing odd byte is dropped.
            const size_t frames = std::min(sampleBytes / frameBytes, PcmAudio::longestFrames(audio.sampleRate));
            audio.samples.resize(frames * static_cast<size_t>(audio.channels));
            const char* samples = bytes.data() + pos + kEditCountBytes;
            const bool little = desc->flags & kLittleEndianFlag;
            for (size_t i = 0; i < audio.samples.size(); ++i) {
                const auto* u = reinterpret_cast<const uint8_t*>(samples + 2 * i);
                audio.samples[i] = static_cast<int16_t>(little ? (u[0] | u[1] << 8) : (u[0] << 8 | u[1]));
            }
            return audio;
        }
        // Other chunks are skipped by their size; one claiming more than remains ends the walk
        // with nothing.
        if (declared > present) break;
        pos += static_cast<size_t>(declared);
    }
    return std::nullopt;
}

CafFile::~CafFile()
{
    if (file_) std::fclose(file_);
}

bool CafFile::create(double sampleRate, int channels)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = openAnew(path_);
    if (!file_) return false;
    std::string head("caff");
    head.append({'\0', '\x01', '\0', '\0'});   // version 1, flags 0
    putChunkHeader(head, "desc", 32);
    putBe64(head, std::bit_cast<uint64_t>(sampleRate));
    head.append("lpcm");
    putBe32(head, kLittleEndianFlag);               // little-endian signed integers
    putBe32(head, 2 * static_cast<uint32_t>(channels));   // bytes a packet
    putBe32(head, 1);                               // frames a packet
    putBe32(head, static_cast<uint32_t>(channels));
    putBe32(head, 16);
    putChunkHeader(head, "free", kFreeBytes);
    head.append(kFreeBytes, '\0');
    // Example: 8 file header + 44 desc + 16 free = 68 bytes, so the data size starts at 72, just
    // past "data".
    dataSizeAt_ = static_cast<long>(head.size()) + 4;
    // The first size counts only the edit count, so a file never finished reads as holding no
    // samples.
    putChunkHeader(head, "data", kEditCountBytes);
    putBe32(head, 0);   // edit count
    dataBytes_ = 0;
    if (std::fwrite(head.data(), 1, head.size(), file_) != head.size()) {
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

bool CafFile::append(const int16_t* samples, size_t count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_) return false;
    std::string bytes(count * 2, '\0');
    for (size_t i = 0; i < count; ++i) {
        const auto v = static_cast<uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<char>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(v >> 8);
    }
    dataBytes_ += bytes.size();
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool CafFile::finish()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_) return false;
    std::string size;
    // Example: 8000 appended samples are 16000 bytes, written as 16004.
    putBe64(size, kEditCountBytes + dataBytes_);
    bool ok = std::fseek(file_, dataSizeAt_, SEEK_SET) == 0 && std::fwrite(size.data(), 1, 8, file_) == 8;
    // The file closes even when the patch failed; file_ is cleared, so later calls and the
    // destructor leave it alone.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

}  // namespace platform
