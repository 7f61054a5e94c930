// A downloaded media file as a player pane opens it (local files only reach the file protocol):
// opened, and its first second decoded into frames of both formats a pane asks for.
#include "FuzzEnvironment.h"
#include "SizeMutator.h"

#include "platform/media/player/MediaDecoder.h"
#include "platform/media/player/MovieFrame.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path =
        FuzzEnvironment::shared().writeInput(std::string_view(reinterpret_cast<const char*>(data), size), "input");
    platform::MediaDecoder decoder;
    decoder.setCodecThreads(1);
    decoder.setAudioFormat(44100, 2);
    if (decoder.openFile(path)) {
        decoder.setupVideoFrameFormat(size % 2 ? platform::VideoFrameFormat::YUV : platform::VideoFrameFormat::RGB);
        (void)decoder.decodeFrames(1.0);
        decoder.seek(0);
        (void)decoder.decodeFrames(0);
    }
    decoder.closeFile();
    return 0;
}

namespace {

// A video sample entry of an MP4 (its width and height 24 bytes after the type), a track
// header (width and height, 16.16, its last 8 bytes), a raw stream's header (W and H numbers).
size_t growFrameSize(uint8_t* data, size_t size, size_t maxSize, std::mt19937& random)
{
    static const char* const kTags[] = {"avc1", "mp4v", "hev1", "tkhd", "YUV4MPEG2 W", " H"};
    const std::string_view tag = kTags[random() % 6];
    const std::vector<size_t> found = sizemutator::find(data, size, tag);
    if (found.empty()) return 0;
    const size_t at = found[random() % found.size()];
    const uint32_t width = sizemutator::pickSize(random), height = sizemutator::pickSize(random);
    if (tag == "tkhd") {
        if (at < 4) return 0;
        const size_t box = at - 4;
        const uint32_t boxSize =
            uint32_t(data[box]) << 24 | uint32_t(data[box + 1]) << 16 | uint32_t(data[box + 2]) << 8 | data[box + 3];
        if (boxSize < 16 || box + boxSize > size) return 0;
        sizemutator::putBigEndian(data, size, box + boxSize - 8, 4, width << 16);
        sizemutator::putBigEndian(data, size, box + boxSize - 4, 4, height << 16);
        return size;
    }
    if (tag.back() == 'W' || tag == " H")
        return sizemutator::replaceRun(data, size, maxSize, at + tag.size(), "0123456789", std::to_string(width));
    const size_t entry = at + 4 + 24;
    if (!sizemutator::putBigEndian(data, size, entry, 2, width)) return 0;
    sizemutator::putBigEndian(data, size, entry + 2, 2, height);
    return size;
}

}  // namespace

// Declares frames of other sizes, up to gigapixels, in the containers' headers.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    return sizemutator::mutate(data, size, maxSize, seed, growFrameSize);
}
