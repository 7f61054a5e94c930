#include "platform/media/pdf/PdfDocument.h"
#include "platform/media/pdf/PdfEngine.h"
#include "platform/media/pdf/PdfWorker.h"

#include "BuildPaths.h"

#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/base/TempFolder.h"
#include "support/HangGuard.h"
#include "support/HostilePdf.h"
#include "support/PeakMemory.h"

#include <signal.h>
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

}  // namespace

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
    using Clock = std::chrono::steady_clock;
    const auto bound = std::chrono::duration<double>(lowered.pageWallSeconds + 2.0 * TEST_TIME_SCALE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 100'000u);
        const std::vector<int> before = PdfWorker::runningPids();
        auto document = openAsTheScreensDo(writePdf(folder, "hostile.pdf", c.bytes));
        ASSERT_NE(document, nullptr);
        int answered = 0;
        platform::OffscreenPictureRef tile, page;
        Clock::time_point asked = Clock::now(), tileAt, pageAt;
        document->renderTileAsync(0, 2, platform::Rect{0, 0, 256, 256}, [&](platform::OffscreenPictureRef picture) {
            tile = std::move(picture);
            tileAt = Clock::now();
            ++answered;
        });
        document->renderAsync(0, 400, 400, [&](platform::OffscreenPictureRef picture) {
            page = std::move(picture);
            pageAt = Clock::now();
            ++answered;
        });
        ASSERT_TRUE(RunLoop::main().pumpUntil([&] { return answered == 2; }, hangGuard(std::chrono::seconds(120))));
        EXPECT_EQ(tile, nullptr);
        EXPECT_EQ(page, nullptr);
        // One after the other, each within the wall-clock limit and a worker's start.
        EXPECT_LT(tileAt - asked, bound);
        EXPECT_LT(pageAt - tileAt, bound);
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
