// Pictures of view trees where a picture shows what the tree cannot: which pixels a stretched
// image, a hidden view, a group alpha, a clip or a text end up on.
#include "platform/base/TempFolder.h"
#include "platform/base/RunLoop.h"
#include "platform/net/WebImageCache.h"
#include "platform/ui/BundlePictures.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/gfx/Bundle.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/PixelImage.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebImage.h"
#include "platform/ui/UiTestSupport.h"
#include "support/HangGuard.h"
#include "support/TinyPng.h"

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

const Color kPixelRed = Color::rgb(255, 0, 0);
const Color kPixelGreen = Color::rgb(0, 255, 0);
const Color kPixelBlue = Color::rgb(0, 0, 255);
const Color kWhite = Color::white();

std::string describe(Color c)
{
    char text[32];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return text;
}

// Within a step or two of each channel: smoothing and alpha rounding move colours a little.
::testing::AssertionResult near(Color expected, Color actual)
{
    for (auto [e, a] : {std::pair{expected.r, actual.r}, {expected.g, actual.g}, {expected.b, actual.b},
                        {expected.a, actual.a}})
        if (std::abs(int(e) - int(a)) > 3)
            return ::testing::AssertionFailure() << describe(actual) << " is not " << describe(expected);
    return ::testing::AssertionSuccess();
}

class RenderTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        std::filesystem::create_directories(resources / "images");
        savedResources = Bundle::resourceDir();
        Bundle::setResourceDir(resources.path());
        window->setBackgroundColor(kWhite);
    }

    void TearDown() override
    {
        Bundle::setResourceDir(savedResources);
        UiTest::TearDown();
    }

    void writeImage(const std::string& name, const std::string& png)
    {
        std::ofstream(resources / ("images/" + name + ".png"), std::ios::binary) << png;
    }

    template <class T = View>
    std::shared_ptr<T> add(Rect frame, Color background = Color::clear(), View* parent = nullptr)
    {
        auto view = std::make_shared<T>(frame);
        view->setBackgroundColor(background);
        (parent ? parent : window.get())->addSubview(view);
        return view;
    }

    Snapshot picture()
    {
        Window::layoutAll();
        return Snapshot::ofWindow(*window);
    }

    // Points in the rectangle, every half point, whose pixel is not the window's white.
    static int inkIn(const Snapshot& snapshot, Rect rect)
    {
        int ink = 0;
        for (double y = rect.y + 0.25; y < rect.maxY(); y += 0.5)
            for (double x = rect.x + 0.25; x < rect.maxX(); x += 0.5)
                ink += snapshot.pixelAt({x, y}) != kWhite;
        return ink;
    }

    TempFolder resources;
    std::string savedResources;
};

TEST_F(RenderTest, StretchedImageKeepsItsCapsAndStretchesTheMiddle)
{
    // 3 x 3: the middle row red | green | blue, the top row's middle yellow, the rest black.
    writeImage("render_test_caps", tinyPngOf(3, 3, [](uint32_t x, uint32_t y) -> uint32_t {
                   if (y == 1) return x == 0 ? 0xFF0000FF : x == 1 ? 0x00FF00FF : 0x0000FFFF;
                   return y == 0 && x == 1 ? 0xFFFF00FF : 0x000000FF;
               }));
    auto view = add<ImageView>({10, 10, 60, 30});
    view->setImage(Image::named("render_test_caps")->stretchable(1, 1));
    const Snapshot snapshot = picture();

    struct Case {
        Point at;
        Color expected;
    } cases[] = {
        {{10.25, 25}, kPixelRed},                      // the left cap keeps its one point
        {{11.25, 25}, kPixelGreen},                    // the stretched column starts right after it
        {{40, 25}, kPixelGreen},                       // the middle
        {{69.75, 25}, kPixelBlue},                     // the right cap
        {{40, 10.25}, Color::rgb(255, 255, 0)},   // the top cap's middle, stretched along
        {{10.25, 10.25}, Color::black()},         // a corner
        {{40, 39.75}, Color::black()},            // the bottom cap
        {{40, 40.25}, kWhite},                    // nothing beyond the frame
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(c.expected, snapshot.pixelAt(c.at))) << "at " << c.at.x << "," << c.at.y;
}

TEST_F(RenderTest, StretchableImageWithoutCapsStretchesUniformly)
{
    writeImage("render_test_halves", tinyPngOf(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFF0000FFu : 0x0000FFFFu; }));
    auto view = add<ImageView>({0, 0, 80, 20});
    view->setImage(Image::named("render_test_halves")->stretchable(0, 0));
    const Snapshot snapshot = picture();
    EXPECT_TRUE(near(kPixelRed, snapshot.pixelAt({20, 10})));
    EXPECT_TRUE(near(kPixelBlue, snapshot.pixelAt({60, 10})));
}

// A picture drawn again comes from its copy scaled for the pixels it covered: shown at another
// size, or off whole pixels, it is scaled for where it is now, and back where it was it draws
// the same pixels as the first time.
TEST_F(RenderTest, PictureDrawnAgainIsScaledForWhereItIsNow)
{
    writeImage("render_test_sized", tinyPngOf(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFF0000FFu : 0x0000FFFFu; }));
    auto view = add<ImageView>({0, 0, 80, 20});
    view->setImageNamed("render_test_sized");
    const Rect frames[] = {{0, 0, 80, 20}, {0, 0, 40, 20}, {10.25, 0, 80, 20}, {10, 0, 80, 20}, {0, 0, 80, 20}};
    std::vector<std::vector<Color>> rows;
    for (const Rect& frame : frames) {
        SCOPED_TRACE(frame.x + frame.width);
        view->setFrame(frame);
        const Snapshot snapshot = picture();
        EXPECT_TRUE(near(kPixelRed, snapshot.pixelAt({frame.x + frame.width / 4, 10})));
        EXPECT_TRUE(near(kPixelBlue, snapshot.pixelAt({frame.x + frame.width * 3 / 4, 10})));
        EXPECT_EQ(snapshot.pixelAt({frame.maxX() + 0.5, 10}), kWhite);
        std::vector<Color> row;
        for (double x = 0.25; x < 100; x += 0.5) row.push_back(snapshot.pixelAt({x, 10}));
        rows.push_back(std::move(row));
    }
    EXPECT_EQ(rows.front(), rows.back());
}

// A stretched picture far taller than any picture cairo makes (a long message's bubble, 40,000
// pixels here) is drawn where it shows, and everything drawn after it still is.
TEST_F(RenderTest, APictureStretchedBeyondThePicturesCairoMakesDrawsAndSoDoesWhatFollows)
{
    writeImage("render_test_tall", tinyPngOf(3, 3, [](uint32_t x, uint32_t y) {
                   return x == 1 && y == 1 ? 0x00FF00FFu : 0x000000FFu;
               }));
    auto tall = add<ImageView>({10, -20000, 60, 20100});
    tall->setImage(Image::named("render_test_tall")->stretchable(1, 1));
    auto after = add({100, 10, 20, 20}, kPixelRed);
    for (int drawing = 0; drawing < 2; ++drawing) {
        SCOPED_TRACE(drawing);
        const Snapshot snapshot = picture();
        EXPECT_TRUE(near(kPixelGreen, snapshot.pixelAt({40, 50})));
        EXPECT_TRUE(near(Color::black(), snapshot.pixelAt({40, 99.75})));
        EXPECT_TRUE(near(kPixelRed, snapshot.pixelAt({110, 20})));
    }
}

TEST_F(RenderTest, MissingImageDrawsAPlaceholder)
{
    auto view = add<ImageView>({20, 20, 40, 40});
    view->setImageNamed("render_test_not_in_bundle");
    const Snapshot snapshot = picture();
    EXPECT_NE(snapshot.pixelAt({30, 40}), kWhite);
    EXPECT_EQ(snapshot.pixelAt({70, 40}), kWhite);
}

// Fetched pictures are named by their address; their pixels come from the picture cache's file.
TEST_F(RenderTest, RemotePicturesAreDrawnFromThePictureCacheFiles)
{
    struct Case {
        std::string url, format, bytes;
    };
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            rgb.insert(rgb.end(), {uint8_t(x < 8 ? 255 : 0), 0, uint8_t(x < 8 ? 0 : 255)});
    const Case cases[] = {
        {"http://127.0.0.1:1/render-test/halves.jpg", "jpeg", ImageCodec::encodeJpeg(PixelImage(16, 8, rgb), 95)},
        {"http://127.0.0.1:1/render-test/halves.png", "png",
         tinyPngOf(16, 8, [](uint32_t x, uint32_t) { return x < 8 ? 0xFF0000FFu : 0x0000FFFFu; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string path = WebImageCache::shared().pathForUrl(c.url);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << c.bytes;
        window->removeAllSubviews();
        auto view = add<ImageView>({0, 0, 160, 80});
        view->setImage(imageForPicture(WebPicture{c.url, path, c.format, 16, 8, c.bytes.size()}));
        // The first drawing asks for it to be decoded on a worker; it shows once it arrived.
        picture();
        ASSERT_TRUE(RunLoop::main().pumpUntil([] { return !BundlePictures::decodingRemote(); }, hangGuard()));
        const Snapshot snapshot = picture();
        const Color left = snapshot.pixelAt({20, 40}), right = snapshot.pixelAt({140, 40});
        EXPECT_TRUE(left.r > 230 && left.g < 30 && left.b < 30) << describe(left);
        EXPECT_TRUE(right.r < 30 && right.g < 30 && right.b > 230) << describe(right);
    }
}

TEST_F(RenderTest, HiddenViewAndItsSubviewsAreNotDrawn)
{
    add({0, 0, 100, 100}, kPixelBlue);
    auto cover = add({0, 0, 100, 100}, kPixelRed);
    add({50, 50, 20, 20}, kPixelGreen, cover.get());
    EXPECT_TRUE(near(kPixelRed, picture().pixelAt({10, 10})));

    cover->setHidden(true);
    const Snapshot snapshot = picture();
    EXPECT_TRUE(near(kPixelBlue, snapshot.pixelAt({10, 10})));
    EXPECT_TRUE(near(kPixelBlue, snapshot.pixelAt({60, 60})));
}

TEST_F(RenderTest, AlphaCompositesTheSubtreeAsOneGroup)
{
    auto group = add({0, 0, 100, 100});
    group->setAlpha(0.5);
    add({0, 0, 60, 60}, kPixelRed, group.get());
    add({30, 30, 60, 60}, kPixelRed, group.get());
    const Snapshot snapshot = picture();
    // Half red over white, the same where the two overlap: they do not show through each other.
    const Color halfRed = Color::rgb(255, 128, 128);
    EXPECT_TRUE(near(halfRed, snapshot.pixelAt({10, 10})));
    EXPECT_TRUE(near(halfRed, snapshot.pixelAt({45, 45})));
}

TEST_F(RenderTest, ClipsRoundedCornersAndScrollOffsets)
{
    auto clip = add({0, 0, 100, 100}, kPixelBlue);
    clip->setClipsToBounds(true);
    clip->setCornerRadius(20);
    add({90, 0, 40, 40}, kPixelRed, clip.get());   // half outside the clip
    auto scroll = add<ScrollView>({150, 0, 100, 100});
    scroll->setClipsToBounds(true);
    scroll->setContentSize({100, 400});
    add({0, 120, 100, 10}, kPixelGreen, scroll.get());
    scroll->setContentOffset({0, 100});
    const Snapshot snapshot = picture();

    EXPECT_TRUE(near(kWhite, snapshot.pixelAt({1, 1})));       // the rounded corner
    EXPECT_TRUE(near(kPixelBlue, snapshot.pixelAt({50, 1})));
    EXPECT_TRUE(near(kPixelRed, snapshot.pixelAt({95, 30})));
    EXPECT_TRUE(near(kWhite, snapshot.pixelAt({110, 30})));    // cut off by the clip
    EXPECT_TRUE(near(kPixelGreen, snapshot.pixelAt({200, 25})));    // 120 in the content, scrolled by 100
    EXPECT_TRUE(near(kWhite, snapshot.pixelAt({200, 125})));
}

TEST_F(RenderTest, TurnedAndScaledViewsAreDrawnWhereTheTreePutsThem)
{
    for (Transform transform : {Transform::rotation(M_PI / 2), Transform::rotation(M_PI), Transform::scale(2, 0.5),
                                Transform::rotation(-M_PI / 2).scaled(1.5, 1)}) {
        window->removeAllSubviews();
        auto parent = add({100, 200, 80, 40}, kPixelBlue);
        auto corner = add({0, 0, 20, 10}, kPixelRed, parent.get());
        parent->setTransform(transform);
        const Snapshot snapshot = picture();
        const Point red = corner->convertToScreen({10, 5});
        const Point blue = parent->convertToScreen({60, 30});
        EXPECT_TRUE(near(kPixelRed, snapshot.pixelAt(red))) << red.x << "," << red.y;
        EXPECT_TRUE(near(kPixelBlue, snapshot.pixelAt(blue))) << blue.x << "," << blue.y;
    }
}

TEST_F(RenderTest, LabelTextIsDrawnInsideItsFrame)
{
    struct Case {
        TextAlignment alignment;
        int lines;
        std::string text;
    } cases[] = {
        {TextAlignment::Left, 1, "登录"},
        {TextAlignment::Center, 1, "Sign in"},
        {TextAlignment::Right, 0, "今天的课堂笔记：第三章的重点是阅读理解，请同学们复习。"},
    };
    for (const Case& c : cases) {
        window->removeAllSubviews();
        const Rect frame{40, 100, 120, 60};
        auto label = add<Label>(frame);
        label->setText(c.text);
        label->setFont(Font::system(15));
        label->setTextAlignment(c.alignment);
        label->setNumberOfLines(c.lines);
        const Snapshot snapshot = picture();
        EXPECT_GT(inkIn(snapshot, frame), 0) << c.text;
        EXPECT_EQ(inkIn(snapshot, {0, 0, 320, 100}) + inkIn(snapshot, {0, 160, 320, 100}) +
                      inkIn(snapshot, {0, 100, 40, 60}) + inkIn(snapshot, {160, 100, 160, 60}),
                  0)
            << c.text;
    }
}

TEST_F(RenderTest, OneLineLabelIsCentredVerticallyAndAligned)
{
    const Rect frame{0, 0, 200, 60};
    auto label = add<Label>(frame);
    label->setText("登录");
    label->setTextAlignment(TextAlignment::Right);
    const Snapshot snapshot = picture();
    EXPECT_EQ(inkIn(snapshot, {0, 0, 200, 15}), 0);        // above the line
    EXPECT_EQ(inkIn(snapshot, {0, 45, 200, 15}), 0);       // below it
    EXPECT_EQ(inkIn(snapshot, {0, 0, 100, 60}), 0);        // the left half
    EXPECT_GT(inkIn(snapshot, {100, 15, 100, 30}), 0);
}

TEST_F(RenderTest, SnapshotWindowWritesAPngAtTwoPixelsAPoint)
{
    add({0, 0, 10, 10}, kPixelRed);
    const std::string path = resources / "window.png";
    Window::layoutAll();
    ASSERT_TRUE(snapshotWindow(*window, path));
    std::ifstream in(path, std::ios::binary);
    std::string header(24, '\0');
    ASSERT_TRUE(in.read(header.data(), 24));
    EXPECT_EQ(header.substr(1, 3), "PNG");
    auto be32 = [&](int at) {
        return uint32_t(uint8_t(header[at])) << 24 | uint32_t(uint8_t(header[at + 1])) << 16 |
               uint32_t(uint8_t(header[at + 2])) << 8 | uint8_t(header[at + 3]);
    };
    EXPECT_EQ(be32(16), uint32_t(window->width() * 2));
    EXPECT_EQ(be32(20), uint32_t(window->height() * 2));
    EXPECT_FALSE(snapshotWindow(*window, resources / "no-such-folder/window.png"));
}

}  // namespace

namespace {

TEST(CairoPainterTest, PixelBuffersAreScaledIntoTheRectangle)
{
    // RGB24 with padded rows: red | blue.
    const uint8_t rgb[] = {255, 0, 0, 0, 0, 255, 7, 7};
    PixelBuffer rgbPixels{PixelFormat::RGB24, 2, 1, {rgb}, {8}};
    // YUV 4:2:0, 2 x 2: mid grey.
    const uint8_t luma[] = {126, 126, 126, 126}, chroma[] = {128};
    PixelBuffer yuvPixels{PixelFormat::YUV420P, 2, 2, {luma, chroma, chroma}, {2, 1, 1}};
    Snapshot snapshot({100, 40});
    snapshot.painter().drawPixels(rgbPixels, {0, 0, 100, 20});
    snapshot.painter().drawPixels(yuvPixels, {0, 20, 100, 20});
    EXPECT_TRUE(near(kPixelRed, snapshot.pixelAt({20, 10})));
    EXPECT_TRUE(near(kPixelBlue, snapshot.pixelAt({80, 10})));
    EXPECT_TRUE(near(Color::rgb(128, 128, 128), snapshot.pixelAt({50, 30})));
}

// Pictures are opaque like the window: a cleared area shows as the window shows it, black, and
// is never passed off as the white beneath.
TEST(CairoPainterTest, ClearBlendModeLeavesBlackOnTheOpaqueSurface)
{
    Snapshot snapshot({20, 20});
    snapshot.painter().setBlendMode(BlendMode::Clear);
    snapshot.painter().fillRect({0, 0, 10, 20}, kPixelRed);
    EXPECT_EQ(snapshot.pixelAt({5, 5}), Color::black());
    EXPECT_EQ(snapshot.pixelAt({15, 5}), kWhite);
}

}  // namespace
