/*
 * Tests for the picture picker and for pixel scaling. The fixture fills a temporary folder with a
 * JPEG photo, a PNG drawing and three files that do not decode as pictures, points ImagePicker at
 * that folder, and puts a board on a stack as the window's root. Each test presents a picker from
 * that board with PickTrace as its delegate, finds the thumbnails as PixelImageViews ordered by
 * their cells' grid position, then taps or cancels. PickTrace records each outcome and dismisses
 * the picker, so the board is left with nothing presented.
 */
#include "UiTestSupport.h"

#include "platform/base/TempFolder.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/ui/ImagePicker.h"
#include "platform/gfx/PixelImage.h"
#include "platform/ui/PixelImageView.h"
#include "platform/ui/ScreenBoard.h"
#include "support/TinyPng.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

void writeFile(const std::string& path, const std::string& bytes)
{
    // Binary mode writes the bytes exactly as given, so the JPEG and PNG data reach the disk
    // unaltered.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A picture whose pixels tell their column: red is x modulo 256.
PixelImage columns(int width, int height)
{
    // Red carries x % 256, so after decoding or scaling, a pixel's red still tells which column it
    // came from; blue stays 200 throughout.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rgb.insert(rgb.end(), {uint8_t(x % 256), 0, 200});
    return PixelImage(width, height, std::move(rgb));
}

// The thumbnails in grid order.
std::vector<View*> thumbnails()
{
    auto views = ViewQuery::allOfClass("PixelImageView");
    // The key is the cell's x plus 1000 times its y, which orders cells row by row while x stays
    // under 1000: a cell at (10, 120) gets 120010 and sorts after every cell in the row at y 0.
    std::sort(views.begin(), views.end(), [](View* a, View* b) {
        return a->superview()->frame().x + 1000 * a->superview()->frame().y <
               b->superview()->frame().x + 1000 * b->superview()->frame().y;
    });
    return views;
}

// Both callbacks dismiss without animation, which is why the tests can expect nothing presented on
// the base board right after a tap or cancel.
struct PickTrace : ImagePickerDelegate {
    void imagePickerDidFinishPicking(ImagePicker& picker, const PixelImageRef& original) override
    {
        picked = original;
        picker.dismiss(false);
    }
    void imagePickerDidCancel(ImagePicker& picker) override
    {
        ++cancels;
        picker.dismiss(false);
    }
    PixelImageRef picked;
    int cancels = 0;
};

class ImagePickerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The letter prefixes fix the file-name order, so the drawing comes first and the photo
        // second; 1280 x 720 is large enough that its thumbnail gets cut down.
        writeFile(folder / "b-photo.jpg", ImageCodec::encodeJpeg(columns(1280, 720), 90));
        writeFile(folder / "a-drawing.png", tinyPngOf(30, 20, [](uint32_t, uint32_t) { return 0x00FF00FFu; }));
        // The text file, the PNG-named text and the JPEG that is only a header followed by junk
        // must all be left out of the listing.
        writeFile(folder / "c-notes.txt", "not a picture");
        writeFile(folder / "d-text.png", "not a picture either");
        writeFile(folder / "e-broken.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, 'x'));
        ImagePicker::setPicturesFolder(folder.path());
        base = make<ScreenBoard>();
        window->setRootViewController(make<BoardStack>("root", base));
    }
    void TearDown() override
    {
        // An empty folder path undoes SetUp's setting, so later tests do not pick up this test's
        // temporary folder.
        ImagePicker::setPicturesFolder({});
        UiTest::TearDown();
    }

    std::shared_ptr<ImagePicker> present(ImagePicker::Source source = ImagePicker::Source::PhotoLibrary)
    {
        auto picker = make<ImagePicker>();
        picker->setSourceType(source);
        // The picker keeps a pointer to the fixture's trace, which lives as long as the test does.
        picker->setDelegate(&trace);
        base->present(picker, false);
        return picker;
    }

    TempFolder folder;
    std::shared_ptr<ScreenBoard> base;
    PickTrace trace;
};

TEST_F(ImagePickerTest, ListsThePicturesThatDecodeByFileName)
{
    auto picker = present();
    std::vector<std::string> names;
    for (const auto& file : picker->files()) names.push_back(std::filesystem::path(file).filename().string());
    // Only the two files that decode are listed, even though d-text.png and e-broken.jpg carry
    // picture extensions.
    EXPECT_EQ(names, (std::vector<std::string>{"a-drawing.png", "b-photo.jpg"}));
    auto shown = thumbnails();
    ASSERT_EQ(shown.size(), 2u);
    // The drawing's thumbnail keeps its 30 x 20 pixels; the photo's is cut down.
    EXPECT_EQ(static_cast<PixelImageView*>(shown[0])->pixels()->width(), 30);
    EXPECT_LT(static_cast<PixelImageView*>(shown[1])->pixels()->width(), 1280);
}

TEST_F(ImagePickerTest, APickHandsOverTheOriginalPixelsInBothSources)
{
    for (auto source : {ImagePicker::Source::PhotoLibrary, ImagePicker::Source::Camera}) {
        // Cleared on each pass so the second source cannot pass on the first one's pick.
        trace.picked = nullptr;
        present(source);
        auto shown = thumbnails();
        ASSERT_EQ(shown.size(), 2u);
        // In grid order the second thumbnail is the photo, since it matches the name order checked
        // above.
        UserInput::tap(*shown[1]);
        ASSERT_TRUE(trace.picked);
        EXPECT_EQ(trace.picked->width(), 1280);
        EXPECT_EQ(trace.picked->height(), 720);
        // JPEG is lossy: the column still reads within a few levels.
        EXPECT_NEAR(trace.picked->rgb()[3 * 100], 100, 6);
        EXPECT_EQ(base->presentedViewController(), nullptr);
    }
}

TEST_F(ImagePickerTest, CancelReportsACancelAndPicksNothing)
{
    present();
    auto* cancel = ViewQuery::findText(ImagePicker::kCancelTitle);
    ASSERT_NE(cancel, nullptr);
    UserInput::tap(*cancel);
    EXPECT_EQ(trace.cancels, 1);
    EXPECT_EQ(trace.picked, nullptr);
}

TEST_F(ImagePickerTest, EscapeIsTheCancelButton)
{
    present();
    EXPECT_TRUE(UserInput::pressEscape());
    EXPECT_EQ(trace.cancels, 1);
    EXPECT_EQ(trace.picked, nullptr);
    EXPECT_EQ(base->presentedViewController(), nullptr);
}

TEST_F(ImagePickerTest, AMissingFolderShowsNoPictures)
{
    // A folder that does not exist gives an empty list rather than a failure.
    ImagePicker::setPicturesFolder(folder / "nowhere");
    auto picker = present();
    EXPECT_TRUE(picker->files().empty());
    EXPECT_TRUE(ViewQuery::allOfClass("PixelImageView").empty());
}

TEST(PixelImageScaling, EachPixelAveragesWhatItCovers)
{
    // Columns 0..1279 halved: new column x averages old 2x and 2x+1.
    auto half = columns(1280, 4).scaled(640, 2);
    ASSERT_EQ(half->width(), 640);
    ASSERT_EQ(half->height(), 2);
    for (int x : {0, 10, 100, 127})
        EXPECT_EQ(half->rgb()[3 * x], (2 * x + 2 * x + 1 + 1) / 2) << x;
    EXPECT_EQ(half->rgb()[2], 200);
    // Growing repeats the nearest pixel.
    auto grown = columns(2, 1).scaled(4, 2);
    std::vector<uint8_t> reds;
    for (int x = 0; x < 4; ++x) reds.push_back(grown->rgb()[3 * x]);
    EXPECT_EQ(reds, (std::vector<uint8_t>{0, 0, 1, 1}));
    // A zero width gives an empty picture, not a failure.
    EXPECT_TRUE(columns(4, 4).scaled(0, 3)->isEmpty());
}

}  // namespace
