#include "platform/gfx/ImageCodec.h"

#include "support/TinyPng.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

PixelImage green(int width, int height)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {0, 200, 0});
    return PixelImage(width, height, std::move(rgb));
}

TEST(PictureFileTest, PicturesDecodeFromBytesHeldInMemory)
{
    const std::string jpeg = ImageCodec::encodeJpeg(green(20, 10), 90);
    const std::string png = tinyPng(7, 3, 0x00C800FF);
    struct Case {
        std::string name;
        std::string bytes;
        int width, height;  // 0: does not decode
    };
    for (const Case& c : std::vector<Case>{{"jpeg", jpeg, 20, 10},
                                           {"png", png, 7, 3},
                                           {"jpeg cut short", jpeg.substr(0, jpeg.size() / 2), 0, 0},
                                           {"png cut short", png.substr(0, png.size() - 20), 0, 0},
                                           {"other bytes", "GIF89a......", 0, 0},
                                           {"two bytes", "\xFF\xD8", 0, 0},
                                           {"empty", "", 0, 0}}) {
        PixelImageRef image = decodePixelImage(c.bytes);
        if (c.width == 0) {
            EXPECT_EQ(image, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->width(), c.width) << c.name;
        EXPECT_EQ(image->height(), c.height) << c.name;
        EXPECT_NEAR(image->rgb()[1], 200, 8) << c.name;
        EXPECT_LT(image->rgb()[0], 20) << c.name;
    }
}

}  // namespace
