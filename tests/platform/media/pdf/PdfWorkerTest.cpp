#include "platform/media/pdf/PdfDocument.h"
#include "pdf-worker/PdfEngine.h"
#include "platform/media/pdf/PdfWorker.h"
#include "platform/media/pdf/PdfWorkerSlots.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/base/TempFolder.h"
#include "support/HangGuard.h"
#include "support/HostilePdf.h"
#include "support/PeakMemory.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

using platform::PdfDocument;
using platform::PdfWorker;
using platform::RunLoop;

namespace {

const std::string kReadingPdf = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/reading-12.pdf";
const std::string kLessonPdf = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/lesson-1.pdf";

// The worker's limits for the length of a test.
class WorkerLimits {
public:
    explicit WorkerLimits(const PdfWorker::Limits& limits) : saved_(PdfWorker::limits()) { PdfWorker::setLimits(limits); }
    ~WorkerLimits() { PdfWorker::setLimits(saved_); }

private:
    PdfWorker::Limits saved_;
};

std::string writePdf(const TempFolder& folder, const std::string& name, const std::string& bytes)
{
    const std::string path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The CPU time a process has used, in seconds (0 once it has gone).
double cpuSecondsOf(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The worker started since `before` was listed, once it has spent a moment of CPU on its page.
int busyWorkerSince(const std::vector<int>& before)
{
    int pid = 0;
    const bool busy = RunLoop::main().pumpUntil(
        [&] {
            for (int running : PdfWorker::runningPids())
                if (std::find(before.begin(), before.end(), running) == before.end()) pid = running;
            return pid && cpuSecondsOf(pid) >= 0.3;
        },
        hangGuard());
    return busy ? pid : 0;
}

bool processGone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

std::shared_ptr<PdfDocument> openAsTheScreensDo(const std::string& path)
{
    std::shared_ptr<PdfDocument> opened;
    bool done = false;
    PdfDocument::openAsync(path, [&](std::shared_ptr<PdfDocument> document) {
        opened = std::move(document);
        done = true;
    });
    EXPECT_TRUE(RunLoop::main().pumpUntil([&] { return done; }, hangGuard()));
    return opened;
}

// Two pages: the first draws forms that take minutes, the second a blue square.
std::string slowThenPlain()
{
    PageTreePdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources << /XObject << /N 7 0 R >> >> >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R >>");
    pdf.add(hostilepdf::stream("", "/N Do"));
    pdf.add(hostilepdf::stream("", "0 0 1 rg 0 0 200 200 re f"));
    for (int level = 0; level < 40; ++level)
        pdf.add(hostilepdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /N " +
                                       std::to_string(8 + level) + " 0 R >> >>",
                                   level < 39 ? "/N Do /N Do" : "0 1 0 rg 0 0 10 10 re f"));
    return pdf.bytes();
}

// Two pages: the first draws `content` with an image of 100,000 x 100,000 samples at hand, the
// second a blue square.
std::string hostileThenPlain(const std::string& content)
{
    PageTreePdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 5 0 R /Resources << /XObject << /I 7 0 R >> >> >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R >>");
    pdf.add(hostilepdf::stream("", content));
    pdf.add(hostilepdf::stream("", "0 0 1 rg 0 0 200 200 re f"));
    pdf.add(hostilepdf::stream("/Type /XObject /Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8 /Filter /FlateDecode",
                               hostilepdf::deflate(std::string(4096, '\x80'))));
    return pdf.bytes();
}

// `pages` pages, each listing 9,000 link annotations (the library takes no more than 10,000):
// two listed in turn, one with an address of 8,000 bytes, one with a short one. The first page
// lists a link to the second before them, in its top left corner.
std::string linkFlood(int pages, int pairsOfLinks)
{
    PageTreePdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    const int firstPage = 10;
    std::string kids;
    for (int page = 0; page < pages; ++page) kids += std::to_string(firstPage + page) + " 0 R ";
    pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    pdf.add(hostilepdf::stream("", "0 0 1 rg 0 0 200 200 re f"));
    pdf.add("<< /Type /Annot /Subtype /Link /Rect [0 0 200 200] /A << /S /URI /URI (https://example.com/" +
            std::string(7980, 'a') + ") >> >>");
    pdf.add("<< /Type /Annot /Subtype /Link /Rect [0 0 200 200] /A << /S /URI /URI (https://example.com/b) >> >>");
    const std::string flood = hostilepdf::repeated("4 0 R 5 0 R ", pairsOfLinks);
    pdf.add("[" + flood + "]");
    pdf.add("<< /Type /Annot /Subtype /Link /Rect [0 150 50 200] /Dest [" + std::to_string(firstPage + 1) + " 0 R /Fit] >>");
    pdf.add("[7 0 R " + flood + "]");
    pdf.add("null");
    for (int page = 0; page < pages; ++page)
        pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 3 0 R /Annots " +
                std::string(page == 0 ? "8" : "6") + " 0 R >>");
    return pdf.bytes();
}

// CPU seconds the test's ended children (its workers) have used so far.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// The preview asks for a page in tiles, and again for each scale it is zoomed to. A page the
// worker failed is failed for the document: its other tiles and scales start no worker, and
// the page costs no more than one page's CPU time whatever its tiles; the next page draws.
TEST(PdfWorkerTest, APageTheWorkerFailedIsNotAskedForAgain)
{
    RunLoop::main().reset(true);
    const PdfWorker::Limits lowered{256, 1, 3.0 * TEST_TIME_SCALE};
    WorkerLimits limits(lowered);
    TempFolder folder;
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"a 100,000 x 100,000 image", "200 0 0 200 0 0 cm /I Do"},
        {"a dense dash", "[0.000001] 0 d 0 0 m 200 200 l 0 200 l S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = openAsTheScreensDo(writePdf(folder, "hostile.pdf", hostileThenPlain(c.content)));
        ASSERT_NE(document, nullptr);
        const int started = PdfWorker::startedCount();
        const double cpu = childrenCpuSeconds();
        int answered = 0, drawn = 0;
        const auto tile = [&](double scale, double x, double y) {
            document->renderTileAsync(0, scale, platform::Rect{x, y, 512, 512}, [&](platform::OffscreenPictureRef picture) {
                ++answered;
                drawn += picture != nullptr;
            });
        };
        // A tile at the fitted scale, then the four of a zoom.
        tile(2, 0, 0);
        for (double y : {0, 512})
            for (double x : {0, 512}) tile(4, x, y);
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return answered == 5; }, hangGuard(std::chrono::seconds(120))));
        EXPECT_EQ(drawn, 0);
        EXPECT_EQ(PdfWorker::startedCount(), started);
        EXPECT_LT(childrenCpuSeconds() - cpu, lowered.pageCpuSeconds + 1.5 * TEST_TIME_SCALE);

        platform::OffscreenPictureRef next;
        document->renderAsync(1, 200, 200, [&](platform::OffscreenPictureRef picture) { next = std::move(picture); });
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return next != nullptr; }, hangGuard()));
        EXPECT_EQ(next->pixelAt(100, 100), platform::Color::rgb(0, 0, 255));
        EXPECT_EQ(PdfWorker::startedCount(), started + 1);
    }
}

// Every page of a small file lists thousands of links with long addresses: read through as the
// reader reads it (each page drawn with its links), the program keeps a page's stated number of
// links for the few pages the reader keeps, within 100 MB of a plain document, and the
// page's own link is still followed.
TEST(PdfWorkerTest, APagesLinksAreBoundedAndKeptForTheReadersPagesOnly)
{
    RunLoop::main().reset(true);
    TempFolder folder;
    {
        auto plain = PdfDocument::open(kReadingPdf);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(plain->renderPicture(0, 0, 640), nullptr);
    }
    const long plainPeak = peakMemoryBytes();
    // One page more than the reader keeps the links of. Where memory is measured, pages as full
    // of links as a page can hold; under the sanitizers, which measure none and draw many times
    // slower, just past the links a page keeps.
    const std::string bytes =
        linkFlood(PdfDocument::kLinkPagesKept + 1, kMemoryBoundsChecked ? 4500 : PdfDocument::kMaxPageLinks);
    EXPECT_LT(bytes.size(), 200'000u);
    // Each such page takes the worker seconds of CPU time, which its CPU limit bounds; its
    // wall-clock limit, which a loaded machine reaches with CPU time to spare, is not this test's.
    PdfWorker::Limits roomy = PdfWorker::limits();
    roomy.pageWallSeconds = std::chrono::duration<double>(hangGuard(std::chrono::seconds(60))).count();
    WorkerLimits limits(roomy);
    auto document = openAsTheScreensDo(writePdf(folder, "links.pdf", bytes));
    ASSERT_NE(document, nullptr);
    for (int page = 0; page < document->pageCount(); ++page) {
        SCOPED_TRACE(page);
        platform::OffscreenPictureRef drawn;
        bool answered = false;
        document->renderAsync(page, 200, 200, [&](platform::OffscreenPictureRef picture) {
            drawn = std::move(picture);
            answered = true;
        });
        // A failed page is an answer too: the wait ends on it.
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return answered; }, hangGuard(std::chrono::seconds(120))));
        ASSERT_NE(drawn, nullptr) << "the page failed: " << PdfWorker::outOfTimeCount() << " requests ran out of time";
    }
    if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - plainPeak, 100L * 1024 * 1024); }
    const std::vector<platform::PdfLink> links = document->pageLinks(0);
    ASSERT_EQ(links.size(), static_cast<size_t>(PdfDocument::kMaxPageLinks));
    EXPECT_EQ(links[0].page, 2);
    EXPECT_EQ(links[1].uri, "https://example.com/b");
    EXPECT_TRUE(links[0].area.contains({10, 10}));
}

// Documents opened all at once, more than the workers that may live, each drawing its page: no
// more workers than that are ever alive, and every document opens and draws in its turn.
TEST(PdfWorkerTest, NoMoreWorkersLiveThanStated)
{
    RunLoop::main().reset(true);
    const size_t before = PdfWorker::runningPids().size();
    const int documents = platform::PdfWorkerSlots::kMaxLive + 3;
    std::vector<std::shared_ptr<PdfDocument>> opened(documents);
    int drawn = 0;
    for (int i = 0; i < documents; ++i) {
        PdfDocument::openAsync(i % 2 ? kReadingPdf : kLessonPdf, [&, i](std::shared_ptr<PdfDocument> document) {
            opened[i] = std::move(document);
            if (!opened[i]) return;
            opened[i]->renderAsync(0, 100, 0, [&](platform::OffscreenPictureRef picture) { drawn += picture != nullptr; });
        });
    }
    size_t most = 0;
    ASSERT_TRUE(RunLoop::main().pumpUntil(
        [&] {
            most = std::max(most, PdfWorker::runningPids().size() - before);
            return drawn == documents;
        },
        hangGuard()));
    EXPECT_LE(most, static_cast<size_t>(platform::PdfWorkerSlots::kMaxLive));
    EXPECT_LE(PdfWorker::runningPids().size() - before, static_cast<size_t>(platform::PdfWorkerSlots::kMaxLive));
    opened.clear();
    EXPECT_EQ(PdfWorker::runningPids().size(), before);
}

// Each file takes the PDF library gigabytes, minutes or its stack. Drawn as the preview (a tile)
// and the in-class reader (the whole page) draw it, each is a failed page within the worker's
// wall-clock limit, the program's memory stays within 100 MB of a plain page's, and no worker
// is left running.
TEST(PdfWorkerTest, HostileFilesFailTheirPageOnly)
{
    RunLoop::main().reset(true);
    const PdfWorker::Limits lowered{256, 1, 3.0 * TEST_TIME_SCALE};
    WorkerLimits limits(lowered);
    TempFolder folder;
    {
        auto plain = PdfDocument::open(kReadingPdf);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(plain->renderPicture(0, 0, 640), nullptr);
    }
    const long plainPeak = peakMemoryBytes();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"saves under two Flate filters", hostilepdf::savesUnderTwoFlates()},
        {"saves under ASCIIHex and Flate", hostilepdf::savesUnderHexAndFlate()},
        {"saves under the filter's abbreviation", hostilepdf::savesUnderAbbreviatedFilter()},
        {"saves under an escaped filter name", hostilepdf::savesUnderEscapedName()},
        {"saves behind a decoy object", hostilepdf::savesBehindADecoy()},
        {"a PostScript function 100,000 deep", hostilepdf::deepFunction()},
        {"a dense dash", hostilepdf::denseDash()},
        {"8,000,000 line segments", hostilepdf::longPath()},
        {"a 100,000 x 100,000 image", hostilepdf::hugeImage()},
        {"forms drawing forms", hostilepdf::doublingForms()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 100'000u);
        const std::vector<int> before = PdfWorker::runningPids();
        auto document = openAsTheScreensDo(writePdf(folder, "hostile.pdf", c.bytes));
        ASSERT_NE(document, nullptr);
        const int outOfTime = PdfWorker::outOfTimeCount();
        int answered = 0;
        platform::OffscreenPictureRef tile, page;
        document->renderTileAsync(0, 2, platform::Rect{0, 0, 256, 256}, [&](platform::OffscreenPictureRef picture) {
            tile = std::move(picture);
            ++answered;
        });
        document->renderAsync(0, 400, 400, [&](platform::OffscreenPictureRef picture) {
            page = std::move(picture);
            ++answered;
        });
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return answered == 2; }, hangGuard(std::chrono::seconds(120))));
        EXPECT_EQ(tile, nullptr);
        EXPECT_EQ(page, nullptr);
        // The limits end the page, at most one request's wall-clock time among them (the
        // seconds around it are the machine's): the page failed with its tile costs nothing more.
        EXPECT_LE(PdfWorker::outOfTimeCount() - outOfTime, 1);
        document.reset();
        EXPECT_EQ(PdfWorker::runningPids(), before);
    }
    if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - plainPeak, 100L * 1024 * 1024); }
}

// A worker that dies mid-page (here killed outright) fails that page; the next page is drawn
// by a fresh worker.
TEST(PdfWorkerTest, AWorkerKilledMidPageFailsThatPageAndTheNextDraws)
{
    RunLoop::main().reset(true);
    TempFolder folder;
    const std::vector<int> before = PdfWorker::runningPids();
    auto document = openAsTheScreensDo(writePdf(folder, "slow.pdf", slowThenPlain()));
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->pageCount(), 2);
    bool failed = false;
    document->renderAsync(0, 200, 200, [&](platform::OffscreenPictureRef picture) { failed = picture == nullptr; });
    const int pid = busyWorkerSince(before);
    ASSERT_NE(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return failed; }, hangGuard()));

    platform::OffscreenPictureRef next;
    document->renderAsync(1, 200, 200, [&](platform::OffscreenPictureRef picture) { next = std::move(picture); });
    ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return next != nullptr; }, hangGuard()));
    EXPECT_EQ(next->pixelAt(100, 100), platform::Color::rgb(0, 0, 255));
    const std::vector<int> now = PdfWorker::runningPids();
    EXPECT_EQ(std::count(now.begin(), now.end(), pid), 0);
}

// Leaving the preview drops its document: the page under way ends with it, its worker gone by
// the time the document is.
TEST(PdfWorkerTest, LeavingMidPageEndsTheWorkersWork)
{
    RunLoop::main().reset(true);
    // Limits a page would take a minute to reach: it is the leaving that ends the work.
    WorkerLimits limits({1024, 60, 120});
    TempFolder folder;
    const std::vector<int> before = PdfWorker::runningPids();
    auto document = openAsTheScreensDo(writePdf(folder, "slow.pdf", slowThenPlain()));
    ASSERT_NE(document, nullptr);
    bool drawn = false;
    document->renderTileAsync(0, 2, platform::Rect{0, 0, 256, 256},
                              [&](platform::OffscreenPictureRef picture) { drawn = picture != nullptr; });
    const int pid = busyWorkerSince(before);
    ASSERT_NE(pid, 0);
    const auto leaving = std::chrono::steady_clock::now();
    document.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - leaving, std::chrono::seconds(10) * TEST_TIME_SCALE);
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(PdfWorker::runningPids(), before);
    RunLoop::main().runPending();
    EXPECT_FALSE(drawn);
}

// The pages come from the worker exactly as the PDF library draws them in the program's own
// process: whole, in tiles, at several sizes.
TEST(PdfWorkerTest, APlainCoursePdfDrawsAsTheLibraryDrawsItInProcess)
{
    for (const std::string& path : {kReadingPdf, kLessonPdf}) {
        SCOPED_TRACE(path);
        auto document = PdfDocument::open(path);
        auto engine = platform::PdfEngine::open(path, PdfDocument::kMaxPages);
        ASSERT_NE(document, nullptr);
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(static_cast<size_t>(document->pageCount()), engine->pageSizes().size());
        for (int index = 0; index < document->pageCount(); ++index) {
            SCOPED_TRACE(index);
            const platform::Size size = document->pageSize(index);
            EXPECT_EQ(size.width, engine->pageSizes()[index].width);
            const double resolution = 72.0 * 640 / size.height;
            auto ours = document->renderPicture(index, 0, 640);
            auto library = engine->draw(index, resolution, resolution, -1, -1, -1, -1);
            ASSERT_NE(ours, nullptr);
            ASSERT_NE(library, nullptr);
            EXPECT_EQ(ours->words(), library->words());
        }
        auto tile = document->renderTile(0, 2, platform::Rect{256, 512, 256, 256});
        auto libraryTile = engine->draw(0, 144, 144, 256, 512, 256, 256);
        ASSERT_NE(tile, nullptr);
        ASSERT_NE(libraryTile, nullptr);
        EXPECT_EQ(tile->words(), libraryTile->words());
    }
}

// A page whose fonts are not in the file (a Latin one and a Chinese one by name): the worker
// finds them among the system's fonts, through their settings, as the library does in the
// program's own process, and draws the same text.
TEST(PdfWorkerTest, TextInTheSystemsFontsDrawsAsTheLibraryDrawsItInProcess)
{
    PageTreePdf pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
            "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>");
    pdf.add(hostilepdf::stream("", "BT /F1 24 Tf 20 140 Td (Lesson one) Tj ET "
                                   "BT /F2 32 Tf 20 60 Td (Lesson two) Tj ET"));
    pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.add("<< /Type /Font /Subtype /TrueType /BaseFont /Noto#20Sans#20CJK#20SC /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 126 "
            "/Widths [" + hostilepdf::repeated("600 ", 95) + "] /FontDescriptor 7 0 R >>");
    pdf.add("<< /Type /FontDescriptor /FontName /Noto#20Sans#20CJK#20SC /Flags 32 /FontBBox [0 -141 996 855] /ItalicAngle 0 "
            "/Ascent 859 /Descent -141 /CapHeight 859 /StemV 80 >>");
    TempFolder folder;
    const std::string path = writePdf(folder, "fonts.pdf", pdf.bytes());
    auto document = PdfDocument::open(path);
    auto engine = platform::PdfEngine::open(path, PdfDocument::kMaxPages);
    ASSERT_NE(document, nullptr);
    ASSERT_NE(engine, nullptr);
    auto ours = document->renderPicture(0, 600, 400);
    auto library = engine->draw(0, 144, 144, -1, -1, -1, -1);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(ours->words(), library->words());
    // Both lines were drawn (the page is not left white where they are).
    const auto inked = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < ours->width(); ++x)
                if (ours->pixelAt(x, y) != platform::Color::rgb(255, 255, 255)) return true;
        return false;
    };
    EXPECT_TRUE(inked(80, 160));
    EXPECT_TRUE(inked(220, 330));
}
