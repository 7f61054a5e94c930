/*
 * Checks that probeImage reads the format name, width and height from the first bytes of PNG,
 * JPEG, GIF and BMP data. It also checks that non-images, truncated headers, zero sizes and sizes
 * over the pixel cap give an empty result. The helpers build minimal headers, and check treats a
 * null format as an expected refusal.
 */
#include "platform/gfx/ImageProbe.h"

#include <gtest/gtest.h>

using platform::probeImage;

namespace {

// The signature and IHDR chunk header come first, then width and height as 4-byte big-endian
// values, so png(640, 480) appends 00 00 02 80 00 00 01 E0.
std::string png(uint32_t width, uint32_t height)
{
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((v >> shift) & 0xFF));
    return b + std::string("\x08\x06\0\0\0", 5);
}

// A JPEG with an APP0 segment and a quantisation table before its frame header.
std::string jpeg(int width, int height)
{
    std::string b("\xFF\xD8", 2);
    b += std::string("\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 18);
    b += std::string("\xFF\xDB\x00\x04\x00\x00", 6);
    // In the frame header, height comes before width, each as two big-endian bytes, so jpeg(1024,
    // 768) writes 03 00 and then 04 00.
    b += std::string("\xFF\xC2\x00\x11\x08", 5);
    b.push_back(static_cast<char>(height >> 8));
    b.push_back(static_cast<char>(height & 0xFF));
    b.push_back(static_cast<char>(width >> 8));
    b.push_back(static_cast<char>(width & 0xFF));
    return b + std::string("\x03\x01\x22\0", 4);
}

// A null format means the probe must refuse; otherwise ASSERT_TRUE stops the check before info is
// dereferenced.
void check(const std::string& bytes, const char* format, int width, int height)
{
    auto info = probeImage(bytes);
    if (!format) {
        EXPECT_FALSE(info.has_value());
        return;
    }
    ASSERT_TRUE(info.has_value()) << format;
    EXPECT_EQ(info->format, format);
    EXPECT_EQ(info->width, width);
    EXPECT_EQ(info->height, height);
}

}  // namespace

TEST(ImageProbe, ReadsTheSizeFromTheHeader)
{
    check(png(640, 480), "png", 640, 480);
    check(jpeg(1024, 768), "jpeg", 1024, 768);
    // GIF sizes are little-endian 16-bit values: 0x0140 is 320 and 0x00F0 is 240.
    check(std::string("GIF89a\x40\x01\xF0\x00\x00", 11), "gif", 320, 240);
    // The BMP height field holds -16 as a signed little-endian value, yet the expected height is
    // 16.
    std::string bmp = std::string("BM", 2) + std::string(16, '\0') + std::string("\x20\0\0\0\xF0\xFF\xFF\xFF", 8);
    check(bmp, "bmp", 32, 16);
}

TEST(ImageProbe, RefusesWhatIsNotAPicture)
{
    check("<html><body>502 Bad Gateway</body></html>", nullptr, 0, 0);
    check("", nullptr, 0, 0);
    // The 20 bytes end right after the width, before any height byte.
    check(png(640, 480).substr(0, 20), nullptr, 0, 0);
    check(png(0, 480), nullptr, 0, 0);
    // The 30 bytes stop inside the frame header, before its sizes.
    check(jpeg(1024, 768).substr(0, 30), nullptr, 0, 0);
    check(std::string("\xFF\xD8\xFF\xDA\x00\x04\x00\x00", 8), nullptr, 0, 0);
    check(std::string("\xFF\xD8\xFF\xE0\x00\x00", 6), nullptr, 0, 0);
}

// Headers of a few bytes can declare gigapixel surfaces; anything over 24 megapixels is refused
// whatever its format, a 6000 x 4000 camera photo still reads.
TEST(ImageProbe, RefusesPicturesOverThePixelCap)
{
    check(png(6000, 4000), "png", 6000, 4000);
    check(jpeg(6000, 4000), "jpeg", 6000, 4000);
    check(png(20000, 20000), nullptr, 0, 0);
    // 6000 x 4000 is exactly 24,000,000 pixels and passes; one more row gives 24,006,000 and is
    // refused.
    check(png(6000, 4001), nullptr, 0, 0);
    check(png(65535, 400), nullptr, 0, 0);
    check(jpeg(65535, 65535), nullptr, 0, 0);
    check(std::string("GIF89a\xFF\xFF\xFF\xFF\x00", 11), nullptr, 0, 0);
}
