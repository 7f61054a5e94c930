#include "platform/ui/PreviewController.h"

#include "platform/base/FileIo.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UrlOpener.h"
#include "platform/base/TempFolder.h"
#include "platform/media/pdf/PdfDocument.h"
#include "platform/ui/PdfPageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiReset.h"
#include "support/OnePagePdf.h"
#include "support/PageTreePdf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace platform;

namespace {

class OneFile : public PreviewControllerDataSource {
public:
    explicit OneFile(std::string path) : path_(std::move(path)) {}
    int numberOfPreviewItems(PreviewController&) override { return 1; }
    std::string previewItemPath(PreviewController&, int) override { return path_; }

private:
    std::string path_;
};

// The pages that have a view, by index.
std::vector<int> pagesWithViews(const PreviewController& preview)
{
    std::vector<int> pages;
    for (const auto& view : preview.pages()->subviews())
        if (auto* page = dynamic_cast<PdfPageView*>(view.get())) pages.push_back(page->pageIndex());
    std::sort(pages.begin(), pages.end());
    return pages;
}

class RecordingOpener : public UrlOpener {
public:
    std::vector<std::string> opened;

protected:
    bool launch(const std::string& path) override
    {
        opened.push_back(path);
        return true;
    }
};

}  // namespace

// A PDF the preview refuses (a million pages from a tree that repeats a node, more pages than it
// takes, a damaged file, no page to show: its catalogue names no page tree, its tree counts
// none or more pages than it holds)
// ends in the preview's failure and goes to no other program, which would take it whole; only
// a file with no PDF header goes to the desktop's program for its type.
TEST(PreviewControllerTest, ARefusedPdfFailsInThePreviewAndGoesToNoProgram)
{
    RunLoop::main().reset(true);
    resetInterfaceState();
    auto opener = std::make_shared<RecordingOpener>();
    UrlOpener::setShared(opener);
    const std::string folder = KeyFileCache::shared().folderPath();
    ASSERT_TRUE(FileIo::makeFolder(folder));
    const auto pdf = [](const std::string& catalog, const std::string& pages, int pageObjects) {
        PageTreePdf file;
        file.add(catalog);
        file.add(pages);
        for (int i = 0; i < pageObjects; ++i) file.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
        return file.bytes();
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool handedOver;
    };
    const Case cases[] = {
        {"a million pages from a tree that repeats a node", PageTreePdf::repeatedTree(20), false},
        {"more pages than the cap", PageTreePdf::flatTree(PdfDocument::kMaxPages + 1), false},
        {"damaged", onePagePdf(200, 100, "0 0 m").substr(0, 40), false},
        {"no page tree", pdf("<< /Type /Catalog >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", 1), false},
        {"a count of none", pdf("<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>", 0), false},
        {"a count past the pages", pdf("<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 3 >>", 1),
         false},
        {"no header", "PK\3\4 a text that is no PDF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opener->opened.clear();
        const std::string path = folder + "/refused-preview.pdf";
        ASSERT_TRUE(FileIo::writeAtomically(path, c.bytes, false));
        auto preview = make<PreviewController>();
        auto source = std::make_shared<OneFile>(path);
        preview->setDataSource(source);
        preview->view();
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return preview->isOpened(); }));
        EXPECT_FALSE(preview->showsPdf());
        EXPECT_EQ(preview->handedToProgram(), c.handedOver);
        EXPECT_EQ(opener->opened.size(), c.handedOver ? 1u : 0u);
        EXPECT_EQ(preview->failed(), !c.handedOver);
        std::remove(path.c_str());
    }
    UrlOpener::setShared(nullptr);
    resetInterfaceState();
}

// A document of the most pages a preview takes lays them all out, but makes views only for
// the pages on screen and a screen either side, whatever is scrolled to.
TEST(PreviewControllerTest, PageViewsAreMadeOnlyNearTheScreen)
{
    RunLoop::main().reset(true);
    resetInterfaceState();
    TempFolder folder;
    const std::string path = folder / "many.pdf";
    std::ofstream(path, std::ios::binary) << PageTreePdf::flatTree(PdfDocument::kMaxPages);
    auto source = std::make_shared<OneFile>(path);
    auto preview = make<PreviewController>();
    preview->setDataSource(source);
    preview->view();
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return preview->isOpened(); }));
    ASSERT_TRUE(preview->showsPdf());

    // 200 x 100 points a page: 160 points high at the preview's 320.
    ScrollView& pages = *preview->pages();
    const double pageHeight = pages.width() / 2;
    EXPECT_EQ(preview->pageCount(), PdfDocument::kMaxPages);
    EXPECT_DOUBLE_EQ(pages.contentSize().height, pageHeight * PdfDocument::kMaxPages);
    const size_t nearScreen = static_cast<size_t>(3 * pages.height() / pageHeight) + 2;
    std::vector<int> shown = pagesWithViews(*preview);
    EXPECT_EQ(shown.front(), 0);
    EXPECT_LE(shown.size(), nearScreen);

    pages.setContentOffset({0, pageHeight * 1000});
    shown = pagesWithViews(*preview);
    EXPECT_LE(shown.size(), nearScreen);
    EXPECT_LE(shown.front(), 1000 - 1);
    EXPECT_GE(shown.back(), 1000 + static_cast<int>(pages.height() / pageHeight));
    for (int index : shown) EXPECT_NEAR(index, 1000, static_cast<double>(nearScreen));
    for (const auto& view : pages.subviews()) {
        if (auto* page = dynamic_cast<PdfPageView*>(view.get())) {
            EXPECT_DOUBLE_EQ(page->frame().y, page->pageIndex() * pageHeight);
        }
    }
    resetInterfaceState();
}
