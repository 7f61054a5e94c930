// A page view draws only what its scroll view shows, in tiles drawn off the run loop, within the
// page's pixel cap, whatever the page's proportions.
#include "platform/ui/PdfPageView.h"

#include "platform/base/RunLoop.h"
#include "platform/base/TempFolder.h"
#include "platform/media/pdf/PdfDocument.h"
#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/ScrollView.h"
#include "support/OnePagePdf.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

namespace {

// A screen of 320 x 480 points at two pixels a point showing a scroll view of pages.
class PdfPageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset(true);
        const std::string path = folder_ / "tall.pdf";
        std::ofstream(path, std::ios::binary) << tallPagePdf();
        document_ = PdfDocument::open(path);
        ASSERT_NE(document_, nullptr);
        scroll_ = make<ScrollView>(Rect{0, 0, 320, 480});
        // 10 x 10,000 points at 320 points wide: 320,000 points high.
        page_ = make<PdfPageView>(Rect{0, 0, 320, 320000}, document_, 0);
        scroll_->addSubview(page_);
        scroll_->setContentSize({320, 320000});
    }
    void TearDown() override { RunLoop::main().reset(true); }

    void draw()
    {
        screen_ = std::make_unique<Snapshot>(Size{320, 480});
        drawViewTree(*scroll_, screen_->painter());
    }

    // Draws, lets the page's queue draw the tiles asked for, and draws them.
    void drawSettled()
    {
        draw();
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return page_->tilesOnTheWay() == 0; }));
        draw();
    }

    Color shownAt(double x, double y) const { return screen_->pixelAt({x, y}); }

    TempFolder folder_;
    std::shared_ptr<PdfDocument> document_;
    std::shared_ptr<ScrollView> scroll_;
    std::shared_ptr<PdfPageView> page_;
    std::unique_ptr<Snapshot> screen_;
};

TEST_F(PdfPageViewTest, OnlyTheVisibleTilesOfATallPageAreDrawnOffTheRunLoop)
{
    const long before = peakMemoryBytes();
    draw();
    // Asked for, not drawn on the run loop: the screen stays white meanwhile.
    EXPECT_FALSE(page_->isRendered());
    EXPECT_EQ(shownAt(50, 50), Color::white());
    drawSettled();
    // At the screen's scale the page would be 640 x 640,000 pixels: it is drawn within the cap
    // (89 pixels wide), and of that only the tile the screen shows.
    EXPECT_EQ(page_->tileCount(), 1u);
    EXPECT_LE(page_->keptPixels(), 512 * 512);
    EXPECT_EQ(shownAt(50, 50), Color::rgb(0, 0, 255));
    EXPECT_EQ(shownAt(300, 450), Color::rgb(0, 0, 255));
    if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - before, 128L * 1024 * 1024); }
}

TEST_F(PdfPageViewTest, ScrollingThroughThePageKeepsItsTilesWithinThePixelCap)
{
    const long before = peakMemoryBytes();
    for (double offset = 0; offset < 320000 - 480; offset += 9973) {
        SCOPED_TRACE(offset);
        scroll_->setContentOffset({0, offset});
        drawSettled();
        EXPECT_LE(page_->keptPixels(), PdfDocument::kMaxPagePixels);
        // Blue down to the page's middle, red below.
        const Color expected = offset + 240 < 160000 ? Color::rgb(0, 0, 255) : Color::rgb(255, 0, 0);
        EXPECT_EQ(shownAt(160, 240), expected);
    }
    if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - before, 128L * 1024 * 1024); }
}

}  // namespace
