// Streams declaring frames larger than the pixel cap fail to open; those within it open.
#include "platform/media/player/MediaDecoder.h"

#include "platform/base/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

namespace {

// A raw YUV 4:2:0 stream's header and its first frame (cut short after a kilobyte: the header
// alone says how large the frames are).
std::string rawYuvStream(int width, int height)
{
    const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) +
                               " F25:1 Ip A1:1 C420jpeg\nFRAME\n";
    const size_t frame = static_cast<size_t>(width) * height * 3 / 2;
    return header + std::string(std::min<size_t>(frame, 1024), '\x80');
}

TEST(MediaDecoderLimitsTest, AStreamDeclaringHugeFramesFailsToOpen)
{
    TempFolder folder;
    struct Case {
        int width, height;
        const char* error;   // null: opens
    };
    const Case cases[] = {
        {8000, 4000, "the video frame is too large"},   // 32 megapixels
        {6000, 4002, "the video frame is too large"},
        {20000, 20000, "the input cannot be opened"},   // beyond what the demuxer takes at all
        {6000, 4000, nullptr},
        {3840, 2160, nullptr},   // 4K
        {16, 16, nullptr},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(name);
        const std::string path = folder / (name + ".y4m");
        std::ofstream(path, std::ios::binary) << rawYuvStream(c.width, c.height);
        MediaDecoder decoder;
        std::string error;
        EXPECT_EQ(decoder.openFile(path, &error), c.error == nullptr) << error;
        if (c.error) {
            EXPECT_EQ(error, c.error);
            EXPECT_FALSE(decoder.validVideo());
        }
        decoder.closeFile();
    }
}

}  // namespace
