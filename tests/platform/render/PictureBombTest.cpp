// Pictures whose headers declare more pixels than any screen shows are refused before they are
// decoded; large JPEGs decode at the size they are shown at; decoded remote pictures are kept
// within a memory budget.
#include "platform/base/RunLoop.h"
#include "platform/net/WebImageCache.h"
#include "platform/ui/BundlePictures.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/ImageProbe.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/ImageView.h"
#include "platform/gfx/PixelImage.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/WebImage.h"
#include "support/PeakMemory.h"
#include "support/HangGuard.h"
#include "support/ScanScriptJpeg.h"
#include "support/TinyPng.h"

#include <filesystem>
#include <fstream>
#include <optional>

using namespace platform;

namespace {

constexpr long kBombMegabyte = 1024 * 1024;

PixelImage orangePicture(int width, int height)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {240, 140, 20});
    return PixelImage(width, height, std::move(rgb));
}

// A small JPEG whose frame header is rewritten to declare another size, as a crafted file would.
std::string jpegDeclaringSize(int width, int height)
{
    std::string bytes = ImageCodec::encodeJpeg(orangePicture(16, 16), 80);
    const size_t frame = bytes.find("\xFF\xC0", 2);
    if (frame == std::string::npos) return {};
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

class PictureBombTest : public UiTest {
protected:
    // The view shows the remote picture whose file the picture cache holds (fetched earlier).
    std::shared_ptr<ImageView> showRemote(const std::string& url, const std::string& bytes, int width, int height,
                                          Rect frame)
    {
        const std::string path = WebImageCache::shared().pathForUrl(url);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        auto view = std::make_shared<ImageView>(frame);
        view->setImage(imageForPicture(WebPicture{url, path, "", width, height, bytes.size()}));
        window->addSubview(view);
        return view;
    }

    Snapshot picture()
    {
        Window::layoutAll();
        return Snapshot::ofWindow(*window);
    }

    // The picture once the remote pictures its drawing asked for are decoded (on their worker,
    // arriving by posted replies).
    Snapshot settledPicture()
    {
        picture();
        EXPECT_TRUE(RunLoop::main().pumpUntil([] { return !BundlePictures::decodingRemote(); }, hangGuard()));
        return picture();
    }
};

TEST(PictureFileLimits, PicturesOverThePixelCapAreRefusedBeforeTheyAreDecoded)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"PNG of 20,000 x 20,000", blackPng(20000, 20000)},
        {"PNG of 6,001 x 4,000", blackPng(6001, 4000)},
        {"JPEG declaring 20,000 x 20,000", jpegDeclaringSize(20000, 20000)},
        {"JPEG declaring 65,000 x 400", jpegDeclaringSize(65000, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 400u * 1024);
        const long before = peakMemoryBytes();
        EXPECT_EQ(decodePixelImage(c.bytes), nullptr);
        if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - before, 64 * kBombMegabyte); }
    }
    // Within the cap they read.
    PixelImageRef png = decodePixelImage(blackPng(300, 200));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width(), 300);
    EXPECT_EQ(png->height(), 200);
}

TEST(PictureFileLimits, JpegsDecodeScaledDownToTheSizeAskedFor)
{
    const std::string jpeg = ImageCodec::encodeJpeg(orangePicture(1600, 1200), 85);
    struct Case {
        int fitWidth, fitHeight;
        int width, height, divisor;
    };
    const Case cases[] = {
        {200, 150, 200, 150, 8},   // an eighth still covers it
        {201, 150, 400, 300, 4},
        {500, 300, 800, 600, 2},
        {1000, 10, 1600, 1200, 1},
        {0, 0, 1600, 1200, 1},   // size unknown: whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fitWidth) + " x " + std::to_string(c.fitHeight));
        PictureFit fit{c.fitWidth, c.fitHeight};
        PixelImageRef image = decodePixelImage(jpeg, &fit);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
        EXPECT_EQ(fit.divisor, c.divisor);
    }
}

// Drawn as a list draws it, a picture over the cap (stored before the cache refused such
// pictures) is never decoded: the marker of a picture that does not read shows instead.
TEST_F(PictureBombTest, RemotePicturesOverTheCapAreNeverDecoded)
{
    struct Case {
        std::string url, bytes;
    };
    const Case cases[] = {
        {"http://127.0.0.1:1/bombs/logo.png", blackPng(20000, 20000)},
        {"http://127.0.0.1:1/bombs/logo.jpg", jpegDeclaringSize(20000, 20000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const long before = peakMemoryBytes();
        showRemote(c.url, c.bytes, 20000, 20000, {0, 0, 100, 100});
        const Snapshot snapshot = settledPicture();
        if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - before, 128 * kBombMegabyte); }
        EXPECT_EQ(BundlePictures::named(c.url).surface, nullptr);
        const Color shown = snapshot.pixelAt({50, 20});
        EXPECT_GT(shown.r, 200) << int(shown.r) << " " << int(shown.g) << " " << int(shown.b);
        window->removeAllSubviews();
    }
}

TEST_F(PictureBombTest, ARemoteJpegIsDecodedAtTheSizeItIsShownAt)
{
    const std::string url = "http://127.0.0.1:1/bombs/photo.jpg";
    auto view = showRemote(url, ImageCodec::encodeJpeg(orangePicture(1600, 1200), 85), 1600, 1200, {0, 0, 100, 75});
    // 200 x 150 device pixels at the snapshot's two a point: an eighth of the photo.
    const Snapshot small = settledPicture();
    EXPECT_EQ(BundlePictures::named(url).scale, 1.0 / 8);
    const Color shown = small.pixelAt({50, 37});
    EXPECT_NEAR(shown.r, 240, 8);
    EXPECT_NEAR(shown.g, 140, 8);
    // Shown larger, it is decoded again at a size that covers it: 600 x 450 pixels, a half.
    view->setFrame({0, 0, 300, 225});
    settledPicture();
    EXPECT_EQ(BundlePictures::named(url).scale, 1.0 / 2);
}

TEST_F(PictureBombTest, DecodedRemotePicturesStayWithinTheirBudget)
{
    // Eight pictures of 2,000 x 2,000 pixels, 16 MB each decoded: a list scrolling through them
    // holds no more than the 64 MB budget.
    for (int i = 0; i < 8; ++i) {
        const std::string url = "http://127.0.0.1:1/bombs/large-" + std::to_string(i) + ".png";
        showRemote(url, blackPng(2000, 2000), 2000, 2000, {0, 0, 100, 100});
        settledPicture();
        EXPECT_NE(BundlePictures::named(url).surface, nullptr) << url;
        EXPECT_LE(BundlePictures::remoteBytes(), size_t{64} * kBombMegabyte) << url;
        window->removeAllSubviews();
    }
}

// A progressive JPEG is read in scans, each a pass over the whole picture: a file of more scans
// than encoders write is no picture, neither taken by the picture cache nor decoded.
TEST(PictureFileLimits, JpegsOfMoreScansThanEncodersWriteAreRefused)
{
    const std::string usual = progressiveGreyJpeg(256, 256);
    struct Case {
        const char* name;
        std::string bytes;
        bool reads;
    };
    const Case cases[] = {
        {"libjpeg's own progression", usual, true},
        {"every scan a grey picture may have", everyScanGreyJpeg(256, 256), false},
        {"a scan repeated 100,000 times", withLastScanRepeated(progressiveGreyJpeg(16, 16), 100000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 4u * kBombMegabyte);
        EXPECT_EQ(probeImage(c.bytes).has_value(), c.reads);
        EXPECT_EQ(decodePixelImage(c.bytes) != nullptr, c.reads);
    }
}

// One of more scans than encoders write, already in the picture cache, is given up on as it
// is decoded: the marker of a picture that does not read shows.
TEST_F(PictureBombTest, ARemoteJpegOfTooManyScansShowsTheMarker)
{
    const std::string url = "http://127.0.0.1:1/bombs/scans.jpg";
    showRemote(url, withLastScanRepeated(progressiveGreyJpeg(16, 16), 100000), 16, 16, {0, 0, 100, 100});
    const Snapshot snapshot = settledPicture();
    EXPECT_EQ(BundlePictures::named(url).surface, nullptr);
    const Color shown = snapshot.pixelAt({50, 20});
    EXPECT_GT(shown.r, 200);
    EXPECT_LT(shown.g, 200);
}

// Drawing a remote picture not decoded yet returns at once with nothing in its place; the
// picture is decoded on a worker, arrives by a posted reply and shows on the next draw.
TEST_F(PictureBombTest, DrawingLeavesTheDecodingToAWorker)
{
    const std::string url = "http://127.0.0.1:1/bombs/later.jpg";
    showRemote(url, ImageCodec::encodeJpeg(orangePicture(1600, 1200), 85), 1600, 1200, {0, 0, 100, 75});
    const size_t decodes = BundlePictures::remoteDecodes();
    const Snapshot first = picture();
    EXPECT_EQ(first.pixelAt({50, 37}), Color::white());
    const BundlePictures::Picture drawn = BundlePictures::named(url);
    EXPECT_EQ(drawn.surface, nullptr);
    EXPECT_TRUE(drawn.pending);
    const uint64_t generation = View::displayGeneration();
    ASSERT_TRUE(RunLoop::main().pumpUntil([] { return !BundlePictures::decodingRemote(); }, hangGuard()));
    // Its arrival redraws the window.
    EXPECT_GT(View::displayGeneration(), generation);
    const Color shown = picture().pixelAt({50, 37});
    EXPECT_NEAR(shown.r, 240, 8);
    EXPECT_NEAR(shown.g, 140, 8);
    EXPECT_EQ(BundlePictures::remoteDecodes(), decodes + 1);
}

// A reset of the run loop drops the decoding's reply: the picture is asked for again at the
// next drawing instead of waiting for good.
TEST_F(PictureBombTest, ADecodingWhoseReplyTheLoopDroppedIsAskedForAgain)
{
    const std::string url = "http://127.0.0.1:1/bombs/dropped.jpg";
    showRemote(url, ImageCodec::encodeJpeg(orangePicture(400, 300), 85), 400, 300, {0, 0, 100, 75});
    picture();
    ASSERT_TRUE(BundlePictures::decodingRemote());
    RunLoop::main().reset(RunLoop::main().usesTestClock());
    EXPECT_FALSE(BundlePictures::decodingRemote());
    picture();
    ASSERT_TRUE(RunLoop::main().pumpUntil([] { return !BundlePictures::decodingRemote(); }, hangGuard()));
    const Color shown = picture().pixelAt({50, 37});
    EXPECT_NEAR(shown.r, 240, 8);
    EXPECT_NEAR(shown.g, 140, 8);
}

// Twelve 6000 x 4000 PNGs of a few kilobytes each, shown at 40 x 30 points: each is decoded
// once, shrunk as it decodes to about the 80 x 60 pixels it covers, and frame after frame is
// drawn from what was kept. One beyond the window's edge is not decoded at all.
TEST_F(PictureBombTest, LargePngsShownSmallAreDecodedOnceAtTheSizeShown)
{
    const std::string png = blackPng(6000, 4000);
    ASSERT_LT(png.size(), 40u * 1024);
    const long before = peakMemoryBytes();
    const size_t decodes = BundlePictures::remoteDecodes();
    const size_t keptBefore = BundlePictures::remoteBytes();
    std::vector<std::string> urls;
    for (int i = 0; i < 12; ++i) {
        urls.push_back("http://127.0.0.1:1/bombs/wide-" + std::to_string(i) + ".png");
        showRemote(urls.back(), png, 6000, 4000, {double(i % 4) * 40, double(i / 4) * 30, 40, 30});
    }
    showRemote("http://127.0.0.1:1/bombs/out-of-sight.png", png, 6000, 4000, {0, 2000, 40, 30});
    Snapshot shown = settledPicture();
    for (int frame = 0; frame < 5; ++frame) shown = picture();
    EXPECT_FALSE(BundlePictures::decodingRemote());
    EXPECT_EQ(BundlePictures::remoteDecodes(), decodes + 12);
    // A whole one would be 96 MB.
    if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - before, 48 * kBombMegabyte); }
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(urls[i]);
        EXPECT_EQ(shown.pixelAt({double(i % 4) * 40 + 20, double(i / 4) * 30 + 15}), Color::black());
        const BundlePictures::Picture kept = BundlePictures::named(urls[i]);
        ASSERT_NE(kept.surface, nullptr);
        // Covering the 80 x 60 pixels shown, at most twice that each way.
        EXPECT_GE(6000 * kept.scale, 80);
        EXPECT_GE(4000 * kept.scale, 60);
        EXPECT_LE(6000 * kept.scale, 160);
        EXPECT_LE(4000 * kept.scale, 120);
    }
    EXPECT_LE(BundlePictures::remoteBytes(), keptBefore + size_t{12} * 160 * 120 * 4);
}

// Asked for without a size, a 24-megapixel picture (96 MB whole) is decoded small enough to
// keep within the budget of the decoded pictures.
TEST_F(PictureBombTest, APictureOfNoKnownSizeIsDecodedWithinTheBudget)
{
    const std::string url = "http://127.0.0.1:1/bombs/no-size.png";
    const std::string path = WebImageCache::shared().pathForUrl(url);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << blackPng(6000, 4000);
    std::optional<bool> decoded;
    BundlePictures::prepareRemote(url, path, 0, 0, [&decoded](bool read) { decoded = read; });
    ASSERT_TRUE(RunLoop::main().pumpUntil([&decoded] { return decoded.has_value(); }, hangGuard()));
    EXPECT_TRUE(*decoded);
    EXPECT_NE(BundlePictures::named(url).surface, nullptr);
    EXPECT_LE(BundlePictures::remoteBytes(), size_t{64} * kBombMegabyte);
}

}  // namespace
