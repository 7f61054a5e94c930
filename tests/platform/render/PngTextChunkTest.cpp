// A PNG whose text chunks inflate to gigabytes, as a hostile server may send: every read path
// passes them over and gives the pixels of the same picture without them.
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelImage.h"
#include "support/TinyPng.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <ctime>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kTextChunks = 990;
constexpr size_t kInflatedTextBytes = 7'900'000;

// A picture whose every pixel differs from its neighbours, so that a shift or a lost row shows;
// opaque, so that it reads back as these very colours.
std::vector<uint8_t> patternRgba(int width, int height)
{
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(),
                        {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(x ^ y), 255});
    return rgba;
}

std::vector<uint8_t> patternRgb(int width, int height)
{
    std::vector<uint8_t> rgba = patternRgba(width, height), rgb;
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
}

void appendPngBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// An interlaced RGBA PNG written by libpng, whose rows come in seven passes.
std::string interlacedRgbaPng(int width, int height)
{
    std::vector<uint8_t> rgba = patternRgba(width, height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y) rows.push_back(&rgba[static_cast<size_t>(y) * width * 4]);
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPngBytes, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string plainRgbPng(int width, int height)
{
    return ImageCodec::encodePng(PixelImage(width, height, patternRgb(width, height)));
}

// The same file with the text chunks before its pixels: one zTXt chunk, made once, repeated.
std::string withTextChunks(const std::string& png)
{
    const std::string zeros(kInflatedTextBytes, '\0');
    uLongf size = compressBound(zeros.size());
    std::string deflated(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
                        reinterpret_cast<const Bytef*>(zeros.data()), zeros.size(), 9),
              Z_OK);
    deflated.resize(size);
    const std::string text = tinypng::chunk("zTXt", std::string("Comment\0\0", 9) + deflated);
    const size_t idat = png.find("IDAT") - 4;
    std::string out = png.substr(0, idat);
    out.reserve(png.size() + text.size() * kTextChunks);
    for (int i = 0; i < kTextChunks; ++i) out += text;
    return out + png.substr(idat);
}

double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Size and every pixel (transparent parts laid on white); "null" when nothing was read.
std::string pixelsRead(const std::string& bytes, PictureFit& fit)
{
    PixelImageRef image = decodePixelImage(bytes, &fit);
    if (!image) return "null";
    return std::to_string(image->width()) + "x" + std::to_string(image->height()) + ":" +
           std::string(image->rgb().begin(), image->rgb().end());
}

TEST(PngTextChunks, AreSkippedOnEveryReadPathAndThePixelsAreThePlainFiles)
{
    struct Picture {
        const char* what;
        std::string plain;
    };
    const Picture pictures[] = {{"RGB, rows in order", plainRgbPng(300, 300)},
                                {"RGBA, interlaced", interlacedRgbaPng(300, 300)}};
    struct Path {
        const char* what;
        int fitWidth, fitHeight;
    };
    const Path paths[] = {{"whole", 0, 0}, {"shrunk", 100, 100}};
    const std::vector<uint8_t> pattern = patternRgb(300, 300);
    for (const Picture& picture : pictures) {
        ASSERT_FALSE(picture.plain.empty());
        const std::string heavy = withTextChunks(picture.plain);
        // Under the 20 MB a picture may have, as the server's was.
        ASSERT_LT(heavy.size(), 20u * 1024 * 1024);
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(picture.what) + ", " + path.what);
            PictureFit fit{path.fitWidth, path.fitHeight};
            const std::string expected = pixelsRead(picture.plain, fit);
            ASSERT_NE(expected, "null");
            if (!path.fitWidth) {
                EXPECT_TRUE(expected == "300x300:" + std::string(pattern.begin(), pattern.end()));
            }
            const double before = threadCpuSeconds();
            const std::string read = pixelsRead(heavy, fit);
            // Inflating the text would take about forty seconds of a core.
            ASSERT_LT(threadCpuSeconds() - before, 2.0);
            EXPECT_EQ(fit.divisor, path.fitWidth ? 3 : 1);
            EXPECT_TRUE(read == expected) << read.substr(0, 20) << " vs " << expected.substr(0, 20);
        }
    }
}

}  // namespace
