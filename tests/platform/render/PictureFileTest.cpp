/*
 * Checks decoding of JPEG and PNG bytes held in memory and the pixel cost predicted from a
 * picture's header. The first test expects each valid picture at its full size with green pixels,
 * and expects null for cut-short, foreign, two-byte and empty input. The second reads the header
 * with probeImage, predicts the pixel count with picturePixelsToDecode, and requires
 * decodePixelImage to report that same count in fit.decodedPixels.
 */
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/ImageProbe.h"

#include "support/TinyPng.h"
#include "support/ZeroRowsPng.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Packs three bytes per pixel, each (0, 200, 0), row after row, so width 20 and height 10 give 600
// bytes.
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
        // A width of 0 marks input that must not decode at all, so nothing else about it is
        // checked.
        if (c.width == 0) {
            EXPECT_EQ(image, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->width(), c.width) << c.name;
        EXPECT_EQ(image->height(), c.height) << c.name;
        // Only the first pixel is checked, with a tolerance of 8 because JPEG compression does not
        // keep colours exactly.
        EXPECT_NEAR(image->rgb()[1], 200, 8) << c.name;
        EXPECT_LT(image->rgb()[0], 20) << c.name;
    }
}

// What a picture costs to decode is known from its header before a byte of it is decoded, and
// is what the reader then decodes: a JPEG's pixels as libjpeg shrinks it for the size shown, a
// PNG's every pixel (each row is inflated, however small it is shown), an interlaced one's thrice
// (held whole, then shrunk).
TEST(PictureFileTest, ThePixelsAPictureDecodesAreKnownFromItsHeader)
{
    const std::string jpeg = ImageCodec::encodeJpeg(green(400, 300), 90);
    struct Case {
        std::string name, format, bytes;
        int shownWidth, shownHeight;
        long long pixels;
    };
    // For the 400 x 300 JPEG shown at 30 x 20, an eighth (50 x 38, since 300 / 8 rounds up to 38)
    // still covers it. At 300 x 200 a half (200 x 150) would be too small, so it decodes whole.
    const Case cases[] = {
        {"jpeg shown small", "jpeg", jpeg, 30, 20, 50 * 38},
        {"jpeg shown at a quarter", "jpeg", jpeg, 100, 75, 100 * 75},
        {"jpeg shown at a half", "jpeg", jpeg, 200, 150, 200 * 150},
        {"jpeg shown a little smaller", "jpeg", jpeg, 300, 200, 400 * 300},
        {"jpeg shown whole", "jpeg", jpeg, 0, 0, 400 * 300},
        {"png shown small", "png", zeroRowsPng(400, 300, false), 30, 20, 400 * 300},
        {"interlaced png shown small", "png", zeroRowsPng(400, 300, true), 30, 20, 3 * 400 * 300},
        {"png shown whole", "png", zeroRowsPng(400, 300, false), 0, 0, 400 * 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureFit asked{c.shownWidth, c.shownHeight};
        const std::optional<ImageInfo> header = probeImage(c.bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->format, c.format);
        EXPECT_EQ(header->interlaced, c.name.starts_with("interlaced"));
        // The prediction from the header alone must equal what the decode then records.
        EXPECT_EQ(picturePixelsToDecode(*header, asked), c.pixels);
        PictureFit fit = asked;
        ASSERT_NE(decodePixelImage(c.bytes, &fit), nullptr);
        EXPECT_EQ(fit.decodedPixels, c.pixels);
    }
    // A GIF gets no shrinking in the prediction, so every one of its 400 x 300 pixels counts.
    EXPECT_EQ(picturePixelsToDecode({"gif", 400, 300}, {30, 20}), 400 * 300);
}

}  // namespace
