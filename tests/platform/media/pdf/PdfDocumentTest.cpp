#include "platform/media/pdf/PdfDocument.h"
#include "platform/media/pdf/PdfPageContent.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/base/TempFolder.h"
#include "platform/base/AppPaths.h"
#include "platform/base/FileIo.h"
#include "platform/base/Md5.h"
#include "support/HostileCacheEntries.h"
#include "support/OnePagePdf.h"
#include "support/PageTreePdf.h"
#include "support/PeakMemory.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

using platform::PdfDocument;

namespace {

// Made at build time by the sample school's courseware tool: three and two A4 pages.
const std::string kThreePages = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/lesson-1.pdf";
const std::string kTwoPages = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/lesson-2.pdf";
const std::string kPicture = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/board-1.png";
// Twelve A4 pages; page 1 has a link out and a link to page 3.
const std::string kReading = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/reading-12.pdf";

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
        EXPECT_EQ(document->pageSize(c.pages).width, 0);
    }
}

TEST(PdfDocumentTest, OtherFilesDoNotOpen)
{
    for (const std::string& path : {kPicture, std::string("/nonexistent/x.pdf"), std::string()})
        EXPECT_EQ(PdfDocument::open(path), nullptr) << path;
}

TEST(PdfDocumentTest, DownloadsThatAreNoWholePdfOpenToNothing)
{
    TempFolder folder;
    const std::string pdf = readAll(kReading);
    ASSERT_GT(pdf.size(), 1000u);
    struct Case {
        std::string name;
        std::string bytes;
    };
    const Case cases[] = {
        {"error page", "<html><body><h1>404 Not Found</h1></body></html>"},
        {"empty", ""},
        {"truncated", pdf.substr(0, pdf.size() / 3)},
    };
    for (const Case& c : cases) {
        std::string path = folder / (c.name + ".pdf");
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(PdfDocument::open(path), nullptr) << c.name;
    }
}

TEST(PdfDocumentTest, DrawsAPagePictureAtAPixelSize)
{
    auto document = PdfDocument::open(kReading);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->pageCount(), 12);
    auto picture = document->renderPicture(0, 0, 640);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->height(), 640);
    EXPECT_NEAR(picture->width(), 640 * 595.0 / 842, 1);
    // White paper, the red band at the top, the blue disc in the middle; all opaque.
    EXPECT_EQ(picture->pixelAt(2, 2), platform::Color::white());
    platform::Color band = picture->pixelAt(picture->width() / 2, 640 * 90 / 842);
    EXPECT_GT(band.r, 200);
    EXPECT_LT(band.g, 80);
    platform::Color disc = picture->pixelAt(picture->width() / 2, 640 * 300 / 842);
    EXPECT_GT(disc.b, 180);
    EXPECT_EQ(disc.a, 255);
    EXPECT_EQ(document->renderPicture(12, 100, 100), nullptr);
    EXPECT_EQ(document->renderPicture(0, 0, 0), nullptr);
}

TEST(PdfDocumentTest, RendersOnItsQueueAndPostsBack)
{
    platform::RunLoop::main().reset(true);
    auto document = PdfDocument::open(kReading);
    ASSERT_NE(document, nullptr);
    platform::OffscreenPictureRef got;
    document->renderAsync(1, 300, 0, [&](platform::OffscreenPictureRef picture) { got = picture; });
    ASSERT_TRUE(platform::RunLoop::main().pumpUntil([&] { return got != nullptr; }));
    EXPECT_EQ(got->width(), 300);
}

// A picture of the screen waits for the pages still being drawn: the work counts until its
// reply has run on the loop, or until a reset of the loop dropped it.
TEST(PdfDocumentTest, TellsWhileItsWorkOffTheLoopIsUnderWay)
{
    platform::RunLoop::main().reset(true);
    EXPECT_FALSE(PdfDocument::workingOffLoop());
    std::shared_ptr<PdfDocument> opened;
    PdfDocument::openAsync(kReading, [&](std::shared_ptr<PdfDocument> document) { opened = std::move(document); });
    EXPECT_TRUE(PdfDocument::workingOffLoop());
    ASSERT_TRUE(platform::RunLoop::main().pumpUntil([&] { return opened != nullptr; }));
    EXPECT_FALSE(PdfDocument::workingOffLoop());

    bool drawn = false;
    opened->renderTileAsync(0, 1, {0, 0, 100, 100}, [&](platform::OffscreenPictureRef) { drawn = true; });
    EXPECT_TRUE(PdfDocument::workingOffLoop());
    ASSERT_TRUE(platform::RunLoop::main().pumpUntil([&] { return drawn; }));
    EXPECT_FALSE(PdfDocument::workingOffLoop());

    opened->renderAsync(0, 100, 0, [](platform::OffscreenPictureRef) { ADD_FAILURE() << "dropped with the loop"; });
    opened.reset();   // waits for its queue, whose reply is then on the loop
    platform::RunLoop::main().reset(true);
    EXPECT_FALSE(PdfDocument::workingOffLoop());
}

TEST(PdfDocumentTest, ReadsTheLinkMapOfAPage)
{
    auto document = PdfDocument::open(kReading);
    ASSERT_NE(document, nullptr);
    auto links = document->pageLinks(0);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].uri, "https://example.com/lesson");
    EXPECT_EQ(links[0].page, 0);
    EXPECT_EQ(links[1].uri, "");
    EXPECT_EQ(links[1].page, 3);
    // Drawn on the baselines at y 600 and 700 from the top, from x 120.
    EXPECT_TRUE(links[0].area.contains({130, 595})) << links[0].area.y;
    EXPECT_TRUE(links[1].area.contains({130, 695})) << links[1].area.y;
    EXPECT_FALSE(links[1].area.contains({130, 595}));
    EXPECT_TRUE(document->pageLinks(1).empty());
    EXPECT_TRUE(document->pageLinks(40).empty());
}

TEST(PdfDocumentTest, AReopenedFileStartsAtItsPage)
{
    TempFolder folder;
    std::string path = folder / "copy.pdf";
    std::ofstream(path, std::ios::binary) << readAll(kReading);
    {
        auto document = PdfDocument::open(path);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->pageNumber(), 1);
        EXPECT_EQ(document->lastOpen(), 0);
        document->setPageNumber(7);
        document->setLastOpen(1700000000);
    }
    auto again = PdfDocument::open(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pageNumber(), 7);
    EXPECT_EQ(again->lastOpen(), 1700000000);
    // Another file keeps its own page.
    EXPECT_EQ(PdfDocument::open(kReading)->pageNumber(), 1);
}

// What a damaged data folder holds where a document's page is kept is read as none, and
// never whole: the document opens at its first page.
TEST(PdfDocumentTest, AKeptPageThatIsNoPlainFileOrPastItsCeilingIsReadAsNone)
{
    // The most of a document's kept page (a number and a time) that is read.
    constexpr std::uintmax_t kKeptPageCeiling = 4096;
    TempFolder folder;
    const std::string path = folder / "copy.pdf";
    std::ofstream(path, std::ios::binary) << readAll(kReading);
    {
        auto document = PdfDocument::open(path);
        ASSERT_NE(document, nullptr);
        document->setPageNumber(7);
    }
    const std::string kept = platform::AppPaths::libraryDir() + "/PdfDocuments/" + platform::md5Hex(path) + ".json";
    const std::optional<std::string> whole = platform::FileIo::read(kept);
    ASSERT_TRUE(whole.has_value());
    for (const HostileCacheEntry& entry : hostileDataFolderEntries(kKeptPageCeiling, *whole, ' ')) {
        SCOPED_TRACE(entry.what);
        ASSERT_TRUE(entry.make(kept));
        const long peakBefore = peakMemoryBytes();
        auto document = PdfDocument::open(path);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->pageNumber(), 1);
        if (kMemoryBoundsChecked) {
            EXPECT_LE(peakMemoryBytes() - peakBefore, kHostileEntryPeakBytes);
        }
    }
}

TEST(PdfDocumentTest, RendersAPageAtAWidth)
{
    auto document = PdfDocument::open(kThreePages);
    ASSERT_NE(document, nullptr);
    auto page = document->renderPage(0, 320);
    ASSERT_FALSE(page->isEmpty());
    EXPECT_EQ(page->width(), 320);
    EXPECT_NEAR(page->height(), std::lround(320 * 842.0 / 595), 1);
    // The corner is the white paper; the band at the top is green.
    const auto& rgb = page->rgb();
    EXPECT_EQ(rgb[0], 255);
    size_t band = (static_cast<size_t>(page->width()) * 40 + 160) * 3;
    EXPECT_LT(rgb[band], 100);
    EXPECT_GT(rgb[band + 1], 130);
    for (int width : {0, -5}) EXPECT_TRUE(document->renderPage(0, width)->isEmpty());
    EXPECT_TRUE(document->renderPage(3, 320)->isEmpty());
}

}  // namespace

namespace {

std::unique_ptr<PdfDocument> openTallPageDocument(const TempFolder& folder)
{
    const std::string path = folder / "tall.pdf";
    std::ofstream(path, std::ios::binary) << tallPagePdf();
    return PdfDocument::open(path);
}

}  // namespace

// A page of 10 x 10,000 points drawn 200 pixels wide would be 200 x 200,000 pixels (160 MB; at a
// screen's width, gigabytes): drawn whole, it is drawn smaller, within the page's pixel cap.
TEST(PdfDocumentTest, AWholePageIsDrawnWithinThePixelCap)
{
    TempFolder folder;
    const long before = peakMemoryBytes();
    auto document = openTallPageDocument(folder);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->pageSize(0).height, 10000);
    auto picture = document->renderPicture(0, 200, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_LE(static_cast<long long>(picture->width()) * picture->height(), 8'000'000);
    EXPECT_NEAR(static_cast<double>(picture->height()) / picture->width(), 1000, 20);
    EXPECT_EQ(picture->pixelAt(picture->width() / 2, picture->height() / 4), platform::Color::rgb(0, 0, 255));
    auto page = document->renderPage(0, 200);
    EXPECT_LE(static_cast<long long>(page->width()) * page->height(), 8'000'000);
    if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - before, 200L * 1024 * 1024); }
}

TEST(PdfDocumentTest, ATileIsThePartOfThePageAskedFor)
{
    TempFolder folder;
    auto document = openTallPageDocument(folder);
    ASSERT_NE(document, nullptr);
    // 8 pixels a point: the page is 80 x 80,000 pixels (6.4 megapixels), blue down to 40,000.
    struct Case {
        double pixelsPerPoint;
        platform::Rect area;
        int width, height;   // 0: nothing
        platform::Color colour;
    };
    const Case cases[] = {
        {8, {0, 0, 512, 512}, 80, 512, platform::Color::rgb(0, 0, 255)},   // cut at the page's edge
        {8, {0, 40100, 80, 300}, 80, 300, platform::Color::rgb(255, 0, 0)},
        {8, {0, 79900, 512, 512}, 80, 100, platform::Color::rgb(255, 0, 0)},
        {8, {80, 0, 512, 512}, 0, 0, {}},   // beside the page
        {64, {0, 0, 512, 512}, 0, 0, {}},   // the whole page at 64 would be 410 megapixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixelsPerPoint) + ": " + std::to_string(c.area.x) + ", " +
                     std::to_string(c.area.y));
        auto tile = document->renderTile(0, c.pixelsPerPoint, c.area);
        if (!c.width) {
            EXPECT_EQ(tile, nullptr);
            continue;
        }
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->width(), c.width);
        EXPECT_EQ(tile->height(), c.height);
        EXPECT_EQ(tile->pixelAt(c.width / 2, c.height / 2), c.colour);
    }
}

// A tile is the same pixels as that part of the whole page drawn at the same scale.
TEST(PdfDocumentTest, TilesMatchTheWholePage)
{
    auto document = PdfDocument::open(kReading);
    ASSERT_NE(document, nullptr);
    auto whole = document->renderPicture(0, 0, 640);
    ASSERT_NE(whole, nullptr);
    const double scale = 640.0 / document->pageSize(0).height;
    auto tile = document->renderTile(0, scale, {100, 50, 200, 150});
    ASSERT_NE(tile, nullptr);
    int differing = 0;
    for (int y = 0; y < tile->height(); ++y)
        for (int x = 0; x < tile->width(); ++x)
            if (tile->pixelAt(x, y) != whole->pixelAt(100 + x, 50 + y)) ++differing;
    EXPECT_LT(differing, tile->width() * tile->height() / 100);
}

namespace {

std::string writeFile(const TempFolder& folder, const std::string& name, const std::string& bytes)
{
    const std::string path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

// 2.5 KB whose page tree lists the same child twice at each of 20 levels claim 1,048,576 pages;
// a tree that repeats a node is refused whatever it comes to, and so is a count over the cap.
TEST(PdfDocumentTest, APageTreeThatRepeatsANodeOrHasTooManyPagesDoesNotOpen)
{
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        int pages;   // 0: refused
    };
    const Case cases[] = {
        {"20 levels", PageTreePdf::repeatedTree(20), 0},
        {"20 levels packed", PageTreePdf::repeatedTree(20, true), 0},
        {"3 levels", PageTreePdf::repeatedTree(3), 0},
        {"3 levels packed", PageTreePdf::repeatedTree(3, true), 0},
        {"the most pages", PageTreePdf::flatTree(PdfDocument::kMaxPages), PdfDocument::kMaxPages},
        {"a page more", PageTreePdf::flatTree(PdfDocument::kMaxPages + 1), 0},
    };
    const long before = peakMemoryBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = PdfDocument::open(writeFile(folder, "tree.pdf", c.bytes));
        if (c.pages == 0) {
            EXPECT_EQ(document, nullptr);
        } else {
            ASSERT_NE(document, nullptr);
            EXPECT_EQ(document->pageCount(), c.pages);
            EXPECT_EQ(document->pageSize(c.pages - 1).width, 200);
        }
    }
    EXPECT_LT(PageTreePdf::repeatedTree(20).size(), 3000u);
    if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - before, 100L * 1024 * 1024); }
}

// 200 KB of "[" (or "<<") nested 100,000 deep in a page or in a page-tree node: deeper than any
// real file nests its values, so the document is refused, without a stack frame for each level;
// a few hundred levels still open.
TEST(PdfDocumentTest, ValuesNestedBeyondAnyRealFileAreRefused)
{
    TempFolder folder;
    const auto nested = [](int levels, bool dictionaries) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += dictionaries ? "<</A " : "[";
        text += "0";
        for (int i = 0; i < levels; ++i) text += dictionaries ? ">>" : "]";
        return text;
    };
    const auto pdf = [](const std::string& inNode, const std::string& inPage, bool packed) {
        PageTreePdf file;
        file.add("<< /Type /Catalog /Pages 2 0 R >>");
        file.add("<< /Type /Pages /X " + inNode + " /Kids [3 0 R] /Count 1 >>", packed);
        file.add("<< /Type /Page /Parent 2 0 R /X " + inPage + " /MediaBox [0 0 200 100] >>", packed);
        return file.bytes();
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
    };
    const Case cases[] = {
        {"arrays in the page", pdf("0", nested(100'000, false), false), false},
        {"dictionaries in the page", pdf("0", nested(100'000, true), false), false},
        {"arrays in the node", pdf(nested(100'000, false), "0", false), false},
        {"dictionaries in the node", pdf(nested(100'000, true), "0", false), false},
        {"arrays in a packed page", pdf("0", nested(100'000, false), true), false},
        {"200 levels", pdf(nested(200, false), nested(200, true), false), true},
    };
    const long before = peakMemoryBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = PdfDocument::open(writeFile(folder, "nested.pdf", c.bytes));
        EXPECT_EQ(document != nullptr, c.opens);
        if (document) { EXPECT_EQ(document->pageCount(), 1); }
    }
    if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - before, 100L * 1024 * 1024); }
}

namespace {

std::string streamObject(const std::string& dictionary, const std::string& content, bool flate = false)
{
    std::string data = content;
    if (flate) {
        uLongf size = compressBound(content.size());
        data.assign(size, '\0');
        compress2(reinterpret_cast<Bytef*>(data.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
                  content.size(), Z_BEST_COMPRESSION);
        data.resize(size);
    }
    return "<< " + dictionary + (flate ? " /Filter /FlateDecode" : "") + " /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream";
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// One page (object 3) whose content is object 4 (unless `pageExtra` names its own), with `pageExtra` in its dictionary and
// `objects` after it (object 5 on).
std::string drawingPdf(const std::string& pageExtra, const std::string& content, const std::vector<std::string>& objects = {},
                       bool flate = false)
{
    PageTreePdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    const bool ownContents = pageExtra.find("/Contents") != std::string::npos;
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + std::string(ownContents ? "" : "/Contents 4 0 R ") +
            pageExtra + " >>");
    pdf.add(streamObject("", content, flate));
    for (const std::string& object : objects) pdf.add(object);
    return pdf.bytes();
}

}  // namespace

// 6 KB whose page saves the graphics state 3,000,000 times took the renderer to 5.6 GB; 18 KB
// of 200,000 saves and 2,000,000 lines to 1.1 GB. Both are pages that fail, read within the
// inflating bound and without drawing.
TEST(PdfDocumentTest, APageThatSavesStatesBeyondAnyRealPageFails)
{
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"3,000,000 saves", drawingPdf("", repeated("q ", 3'000'000), {}, true)},
        {"200,000 saves and 2,000,000 lines",
         drawingPdf("", repeated("q ", 200'000) + "0 0 m " + repeated("1 1 l ", 2'000'000) + "S", {}, true)},
    };
    const long before = peakMemoryBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 20'000u);
        auto document = PdfDocument::open(writeFile(folder, "states.pdf", c.bytes));
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->renderPicture(0, 200, 0), nullptr);
        EXPECT_EQ(document->renderTile(0, 1, platform::Rect{0, 0, 200, 200}), nullptr);
        EXPECT_EQ(document->renderPage(0, 200)->width(), 0);
    }
    if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - before, 100L * 1024 * 1024); }
}

// The nesting counts wherever the page's drawing saves states: its content streams in a row,
// the forms it draws (inside one another), the tiling patterns it fills with, its annotations'
// appearances. What only looks like an operator (in a string, a comment, an inline image's
// bytes) is none, and a page nesting as deep as the bound is drawn.
TEST(PdfDocumentTest, SavedStatesCountWhereverThePageDrawsThem)
{
    TempFolder folder;
    const int bound = platform::PdfPageContent::kMaxStateDepth;
    const auto saves = [](int n) { return repeated("q ", n); };
    const auto form = [](const std::string& content, const std::string& extra = "") {
        return streamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200] " + extra, content);
    };
    const std::string square = "0 0 1 rg 0 0 100 100 re f ";
    struct Case {
        const char* name;
        std::string bytes;
        bool drawn;
    };
    const Case cases[] = {
        {"as deep as the bound", drawingPdf("", saves(bound) + square), true},
        {"a level deeper", drawingPdf("", saves(bound + 1) + square), false},
        {"saved and restored in turn", drawingPdf("", repeated("q Q ", 5 * bound) + square), true},
        {"in strings, a comment and an image",
         drawingPdf("", "(" + saves(2 * bound) + ") Tj <71> Tj %" + saves(2 * bound) + "\nBI /W 1 /H 1 /BPC 8 /CS /G ID " +
                            saves(2 * bound) + " EI " + square),
         true},
        {"in two content streams", drawingPdf("/Contents [4 0 R 5 0 R]", saves(bound / 2 + 1), {streamObject("", saves(bound / 2) + square)}),
         false},
        {"in a form", drawingPdf("/Resources << /XObject << /F 5 0 R >> >>", "q /F Do Q " + square, {form(saves(bound))}), false},
        {"in a form inside a form",
         drawingPdf("/Resources << /XObject << /F 5 0 R >> >>", saves(bound / 2) + "/F Do",
                    {form("/G Do", "/Resources << /XObject << /G 6 0 R >> >>"), form(saves(bound / 2))}),
         false},
        {"a form that draws itself",
         drawingPdf("/Resources << /XObject << /F 5 0 R >> >>", "/F Do " + square,
                    {form("q /F Do Q", "/Resources << /XObject << /F 5 0 R >> >>")}),
         true},
        {"in a tiling pattern",
         drawingPdf("/Resources << /Pattern << /P 5 0 R >> >>", "/Pattern cs /P scn 0 0 100 100 re f",
                    {streamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                                  "/Resources << >>",
                                  saves(bound + 1))}),
         false},
        {"in an annotation", drawingPdf("/Annots [5 0 R]", square,
                                        {"<< /Type /Annot /Subtype /Square /Rect [0 0 50 50] /AP << /N 6 0 R >> >>",
                                         form(saves(bound + 1))}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = PdfDocument::open(writeFile(folder, "states.pdf", c.bytes));
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->renderPicture(0, 100, 0) != nullptr, c.drawn);
    }
}

// Opening happens on a background thread: the run loop only hands over the outcome.
TEST(PdfDocumentTest, OpensOffTheRunLoop)
{
    platform::RunLoop::main().reset(true);
    TempFolder folder;
    for (const std::string& path : {writeFile(folder, "bomb.pdf", PageTreePdf::repeatedTree(20)), kThreePages}) {
        SCOPED_TRACE(path);
        bool done = false;
        std::shared_ptr<PdfDocument> opened;
        PdfDocument::openAsync(path, [&](std::shared_ptr<PdfDocument> document) {
            done = true;
            opened = std::move(document);
        });
        EXPECT_FALSE(done) << "never inline";
        ASSERT_TRUE(platform::RunLoop::main().pumpUntil([&] { return done; }));
        EXPECT_EQ(opened != nullptr, path == kThreePages);
    }
}
