/*
 * Opens PDFs generated at build time through PdfDocument and checks page counts, page sizes in
 * points, and the pixels of a rendered page. An A4 page is 595 by 842 points, so each first page
 * is compared within one point. Pictures, missing paths and the empty path give null rather than a
 * document.
 */
#include "platform/media/PdfDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using platform::PdfDocument;

namespace {

// Made at build time by the sample school's courseware tool: three and two A4 pages.
const std::string kThreePages = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/lesson-1.pdf";
const std::string kTwoPages = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/lesson-2.pdf";
const std::string kPicture = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/board-1.png";

TEST(PdfDocumentTest, OpensPagesWithTheirSizes)
{
    struct Case {
        std::string path;
        int pages;
    };
    for (const Case& c : {Case{kThreePages, 3}, Case{kTwoPages, 2}}) {
        auto document = PdfDocument::open(c.path);
        ASSERT_NE(document, nullptr) << c.path;
        EXPECT_EQ(document->pageCount(), c.pages);
        EXPECT_NEAR(document->pageSize(0).width, 595, 1);
        EXPECT_NEAR(document->pageSize(0).height, 842, 1);
        // An index equal to the page count is out of range and reports a zero width.
        EXPECT_EQ(document->pageSize(c.pages).width, 0);
    }
}

TEST(PdfDocumentTest, OtherFilesDoNotOpen)
{
    for (const std::string& path : {kPicture, std::string("/nonexistent/x.pdf"), std::string()})
        EXPECT_EQ(PdfDocument::open(path), nullptr) << path;
}

TEST(PdfDocumentTest, RendersAPageAtAWidth)
{
    auto document = PdfDocument::open(kThreePages);
    ASSERT_NE(document, nullptr);
    auto page = document->renderPage(0, 320);
    ASSERT_FALSE(page->isEmpty());
    EXPECT_EQ(page->width(), 320);
    // The height keeps the page's proportions: 320 × 842 / 595 ≈ 452.8, so 453 within one.
    EXPECT_NEAR(page->height(), std::lround(320 * 842.0 / 595), 1);
    // The corner is the white paper; the band at the top is green.
    const auto& rgb = page->rgb();
    EXPECT_EQ(rgb[0], 255);
    // Byte offset of pixel (160, 40) in packed RGB rows: (row × width + column) × 3 bytes.
    size_t band = (static_cast<size_t>(page->width()) * 40 + 160) * 3;
    EXPECT_LT(rgb[band], 100);
    EXPECT_GT(rgb[band + 1], 130);
    // A zero or negative width, or page 3 of a three-page document, renders an empty image rather
    // than failing.
    for (int width : {0, -5}) EXPECT_TRUE(document->renderPage(0, width)->isEmpty());
    EXPECT_TRUE(document->renderPage(3, 320)->isEmpty());
}

}  // namespace
