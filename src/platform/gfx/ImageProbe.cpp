#include "platform/gfx/ImageProbe.h"

#include "platform/base/PixelLimits.h"

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

uint32_t bigEndian(std::string_view b, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(b[at + i]);
    return value;
}

uint32_t littleEndian(std::string_view b, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(b[at + i]);
    return value;
}

std::optional<ImageInfo> sized(const char* format, long long width, long long height)
{
    // Zero or absurd sizes mean a broken header; more pixels than a picture may have, a picture
    // that would exhaust memory once decoded.
    if (width > 65535 || height > 65535 || !withinPixelCap(width, height)) return std::nullopt;
    return ImageInfo{format, static_cast<int>(width), static_cast<int>(height)};
}

std::optional<ImageInfo> probePng(std::string_view b)
{
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (b.size() < 24 || b.substr(0, 8) != kSignature || b.substr(12, 4) != "IHDR") return std::nullopt;
    std::optional<ImageInfo> info = sized("png", bigEndian(b, 16, 4), bigEndian(b, 20, 4));
    if (info && b.size() > 28) info->interlaced = b[28] != 0;
    return info;
}

std::optional<ImageInfo> probeGif(std::string_view b)
{
    if (b.size() < 10 || (b.substr(0, 6) != "GIF87a" && b.substr(0, 6) != "GIF89a")) return std::nullopt;
    return sized("gif", littleEndian(b, 6, 2), littleEndian(b, 8, 2));
}

std::optional<ImageInfo> probeBmp(std::string_view b)
{
    if (b.size() < 26 || b.substr(0, 2) != "BM") return std::nullopt;
    auto height = static_cast<int32_t>(littleEndian(b, 22, 4));   // negative: stored top-down
    return sized("bmp", static_cast<int32_t>(littleEndian(b, 18, 4)), std::llabs(height));
}

bool isStartOfFrame(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Each scan starts with its marker, which the coded data never holds (a 0xFF there is
// followed by a zero): counted from the frame on, they are the scans a decoder would take.
bool overScanLimit(std::string_view afterFrame)
{
    int scans = 0;
    for (size_t at = afterFrame.find("\xFF\xDA"); at != std::string_view::npos;
         at = afterFrame.find("\xFF\xDA", at + 2))
        if (++scans > kMaxJpegScans) return true;
    return false;
}

// Walks the marker segments up to the first start-of-frame, which holds the size.
std::optional<ImageInfo> probeJpeg(std::string_view b)
{
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return std::nullopt;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
        auto marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {   // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {   // no length
            at += 2;
            continue;
        }
        size_t length = bigEndian(b, at + 2, 2);
        if (length < 2) return std::nullopt;
        if (isStartOfFrame(marker)) {
            if (at + 9 > b.size() || overScanLimit(b.substr(at))) return std::nullopt;
            return sized("jpeg", bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2));
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;   // end or scan before any frame
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageInfo> probeImage(std::string_view bytes)
{
    for (auto probe : {probePng, probeJpeg, probeGif, probeBmp})
        if (auto info = probe(bytes)) return info;
    return std::nullopt;
}

}  // namespace platform
