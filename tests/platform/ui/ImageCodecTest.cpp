#include "platform/base/PixelLimits.h"
#include "platform/gfx/ImageProbe.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using platform::ImageCodec;
using platform::PixelImage;

namespace {

PixelImage gradient(int width, int height)
{
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<uint8_t>((x * 7 + y * 3 + c * 50) % 256));
    return PixelImage(width, height, std::move(rgb));
}

// The first value of the first quantisation table: the quality the encoder used shows there
// (16 at 50, the library's base table unscaled).
int firstQuantisationValue(const std::string& jpeg)
{
    size_t at = jpeg.find("\xFF\xDB");
    if (at == std::string::npos || at + 5 >= jpeg.size()) return -1;
    return static_cast<uint8_t>(jpeg[at + 5]);
}

// The bytes this process has read so far, by all its threads (the kernel's count).
unsigned long long bytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    for (unsigned long long value = 0; io >> key >> value;)
        if (key == "rchar:") return value;
    return 0;
}

}  // namespace

TEST(ImageCodecTest, EncodesAJpegOfThePicturesSize)
{
    std::string jpeg = ImageCodec::encodeJpeg(gradient(64, 48), 50);
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
    auto info = platform::probeImage(jpeg);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, "jpeg");
    EXPECT_EQ(info->width, 64);
    EXPECT_EQ(info->height, 48);
}

TEST(ImageCodecTest, QualityScalesTheQuantisationTables)
{
    struct Case {
        int quality;
        int firstValue;
    };
    for (Case c : {Case{50, 16}, Case{75, 8}, Case{90, 3}, Case{100, 1}, Case{250, 1}}) {
        SCOPED_TRACE(c.quality);
        EXPECT_EQ(firstQuantisationValue(ImageCodec::encodeJpeg(gradient(16, 16), c.quality)), c.firstValue);
    }
}

TEST(ImageCodecTest, EmptyOrMalformedPicturesGiveNoBytes)
{
    EXPECT_TRUE(ImageCodec::encodeJpeg(PixelImage(0, 0, {}), 50).empty());
    PixelImage shortOfPixels(4, 4, std::vector<uint8_t>(10, 0));
    EXPECT_TRUE(shortOfPixels.isEmpty());
    EXPECT_TRUE(ImageCodec::encodeJpeg(shortOfPixels, 50).empty());
}

TEST(ImageCodecTest, PngKeepsEveryPixel)
{
    PixelImage picture = gradient(37, 21);
    std::string png = ImageCodec::encodePng(picture);
    auto info = platform::probeImage(png);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, "png");
    EXPECT_EQ(info->width, 37);
    EXPECT_EQ(info->height, 21);
    std::string path = ::testing::TempDir() + "image-codec-test.png";
    std::ofstream(path, std::ios::binary) << png;
    auto decoded = platform::readPixelImage(path);
    std::remove(path.c_str());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgb(), picture.rgb());
    EXPECT_TRUE(ImageCodec::encodePng(PixelImage(0, 0, {})).empty());
}

// A picture file padded (sparsely, so it costs no disk) to a size: past the picture bound it is
// refused before it is read, and no more than the bound is ever read of it.
TEST(ImageCodecTest, APictureFileOverTheByteBoundIsRefusedUnread)
{
    const PixelImage picture = gradient(8, 6);
    const std::string png = ImageCodec::encodePng(picture);
    struct Case {
        size_t size;
        bool opens;
    };
    const std::string path = ::testing::TempDir() + "image-codec-bound.png";
    for (Case c : {Case{png.size(), true}, Case{platform::kMaxPictureBytes, true},
                   Case{platform::kMaxPictureBytes + 1, false}, Case{4 * platform::kMaxPictureBytes, false}}) {
        SCOPED_TRACE(c.size);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << png;
        std::filesystem::resize_file(path, c.size);
        const unsigned long long before = bytesReadSoFar();
        auto decoded = platform::readPixelImage(path);
        const unsigned long long read = bytesReadSoFar() - before;
        EXPECT_EQ(decoded != nullptr, c.opens);
        if (decoded) {
            EXPECT_EQ(decoded->rgb(), picture.rgb());
        }
        // The slack is the count's own reading and whatever other threads read meanwhile.
        EXPECT_LE(read, platform::kMaxPictureBytes + (64 << 10));
        if (!c.opens) {
            EXPECT_LT(read, 64u << 10);
        }
    }
    std::remove(path.c_str());
}
