// PDF pages and the whiteboard's canvas against their floors.
//
// Pages: the 50 A4-landscape pages of the benchmark document drawn at their size on screen
// (fitted into 568 x 320 points at 2 pixels a point: 906 x 640) through PdfDocument (and so its
// PDF worker process) onto a cairo surface, against pdftoppm on the same file (uniform scale to
// 640 high, the same anti-aliasing, PPM output), one thread. The pages go in sets of 10, ours
// and pdftoppm's in turn set by set (a fresh document and worker, a fresh pdftoppm, for each),
// so that a busy moment of the machine falls on both alike: the ratio is the median of the
// sets' ratios over 5 rounds, their spread shown beside it; pdftoppm's one-page run is its
// start-up floor, and the first page's time from opening (the worker's start included) is
// shown beside it. Each side does the same work for a set: a process started (the worker;
// pdftoppm, without a shell), the file opened, the pages drawn and handed on (onto the surface;
// into PPM files). Every page must equal pdftoppm's PPM byte for byte. Goal: ours at most 1.1x
// pdftoppm. The worker's peak memory and the benchmark's own are shown.
//
// Canvas: one finger move's redraw with 1,000 and 10,000 points of finished strokes; the floor
// is drawing the screen-sized picture of finished strokes alone, and bare re-stroking of every
// path is shown beside it. Goals: 10,000 at most 1.5x 1,000 and at most 3x the floor.
#include "inclass/PaintView.h"
#include "platform/media/pdf/PdfDocument.h"
#include "platform/render/CairoPainter.h"
#include "platform/gfx/OffscreenPicture.h"

#include "BuildPaths.h"

#include <cairo.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace platform;

extern "C" char** environ;

namespace {

constexpr int kRounds = 5;
constexpr int kPageHeight = 640;
const std::string kDocument = std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/bench-50.pdf";

double timeOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string tempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pdf-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

constexpr int kSetPages = 10;

// Pages `first` to `last` (1-based; none: all). Started straight, as the worker is (a shell
// between would add its own start to pdftoppm's time).
bool pdftoppm(const std::string& out, int first = 0, int last = 0)
{
    std::vector<std::string> arguments{"pdftoppm", "-scale-to-x", "-1", "-scale-to-y", std::to_string(kPageHeight),
                                       "-aa",      "yes",         "-aaVector", "yes"};
    if (first) arguments.insert(arguments.end(), {"-f", std::to_string(first), "-l", std::to_string(last)});
    arguments.insert(arguments.end(), {kDocument, out});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, "pdftoppm", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return error == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool pdftoppm(const std::string& out, bool firstPageOnly) { return firstPageOnly ? pdftoppm(out, 1, 1) : pdftoppm(out); }

// Pages `first` to `last` (1-based; none: all) from a fresh document.
void renderAll(int first = 0, int last = 0)
{
    auto document = PdfDocument::open(kDocument);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 906, kPageHeight);
    cairo_t* cairo = cairo_create(surface);
    CairoPainter painter(cairo);
    const int from = first ? first - 1 : 0, to = last ? last : document->pageCount();
    for (int page = from; page < to; ++page) {
        OffscreenPictureRef picture = document->renderPicture(page, 0, kPageHeight);
        painter.drawPicture(*picture, Rect{0, 0, double(picture->width()), double(picture->height())});
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
}

// The document opened (its worker started) and its first page drawn.
void renderFirst()
{
    auto document = PdfDocument::open(kDocument);
    OffscreenPictureRef picture = document->renderPicture(0, 0, kPageHeight);
    if (!picture) std::fprintf(stderr, "pdf_bench: page 1 did not draw\n");
}

// The largest resident size, in MB, of this process or of the child processes ended so far.
double peakMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The page as pdftoppm's PPM would hold it.
std::string ppmOf(const OffscreenPicture& picture)
{
    std::string ppm = "P6\n" + std::to_string(picture.width()) + " " + std::to_string(picture.height()) + "\n255\n";
    for (uint32_t word : picture.words()) {
        ppm.push_back(static_cast<char>(word >> 16));
        ppm.push_back(static_cast<char>(word >> 8));
        ppm.push_back(static_cast<char>(word));
    }
    return ppm;
}

// Whether every page equals the PPM file pdftoppm wrote for it into `folder` (it numbers them
// by page, so their names sort in the pages' order), a page at a time.
bool samePagesAs(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    auto document = PdfDocument::open(kDocument);
    if (static_cast<int>(files.size()) != document->pageCount()) return false;
    for (int page = 0; page < document->pageCount(); ++page) {
        OffscreenPictureRef picture = document->renderPicture(page, 0, kPageHeight);
        std::ifstream in(files[static_cast<size_t>(page)], std::ios::binary);
        if (!picture || std::string(std::istreambuf_iterator<char>(in), {}) != ppmOf(*picture)) return false;
    }
    return true;
}

// The machine is shared: the 1-minute load average says how busy it was around a measurement.
double loadAverage()
{
    double load = 0;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = 0;
        std::fclose(file);
    }
    return load;
}

bool pages()
{
    if (!PdfDocument::open(kDocument)) {
        std::fprintf(stderr, "pdf_bench: no %s (build the sim-files target)\n", kDocument.c_str());
        return false;
    }
    std::string folder = tempFolder();
    const double load = loadAverage();
    // Before pdftoppm runs, the only child processes are the workers.
    renderAll();
    const double workerPeak = peakMegabytes(RUSAGE_CHILDREN);
    const int pageCount = PdfDocument::open(kDocument)->pageCount();
    std::vector<double> ours, theirs, ratios, floor, first;
    for (int round = 0; round < kRounds; ++round) {
        double ourRound = 0, theirRound = 0;
        for (int set = 1; set <= pageCount; set += kSetPages) {
            const int last = std::min(pageCount, set + kSetPages - 1);
            const double o = timeOf([&] { renderAll(set, last); });
            const double t = timeOf([&] { pdftoppm(folder + "/set", set, last); });
            ratios.push_back(o / t);
            ourRound += o;
            theirRound += t;
        }
        ours.push_back(ourRound);
        theirs.push_back(theirRound);
        floor.push_back(timeOf([&] { pdftoppm(folder + "/one", true); }));
        first.push_back(timeOf([] { renderFirst(); }));
    }
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const bool same = pdftoppm(folder + "/check") && samePagesAs(folder);
    std::filesystem::remove_all(folder);
    const double o = median(ours), t = median(theirs), ratio = median(ratios);
    std::sort(ratios.begin(), ratios.end());
    std::printf("%d pages at 640 high, in sets of %d in turn: ours %.1f ms, pdftoppm %.1f ms a round (one-page run %.1f ms)\n",
                pageCount, kSetPages, o * 1e3, t * 1e3, median(floor) * 1e3);
    std::printf("ratio %.2fx %s, the median of %zu sets (spread %.2f-%.2fx, middle half %.2f-%.2fx) (load %.1f)\n", ratio,
                ratio <= 1.1 ? "ok" : "OVER 1.1x", ratios.size(), ratios.front(), ratios.back(), ratios[ratios.size() / 4],
                ratios[ratios.size() * 3 / 4], load);
    std::printf("first page from opening, the worker's start included: %.1f ms (pdftoppm's one-page run %.1f ms)\n",
                median(first) * 1e3, median(floor) * 1e3);
    std::printf("peak memory: the worker %.0f MB, this program %.0f MB\n", workerPeak, peakMegabytes(RUSAGE_SELF));
    std::printf("every page byte-identical to pdftoppm's PPM: %s\n", same ? "yes" : "NO");
    return same;
}

// One move's redraw over a canvas holding `points` points of finished strokes.
struct CanvasTimes {
    double redraw, floor, bare;
};

CanvasTimes canvas(int points)
{
    auto view = make<PaintView>(Rect{0, 0, 568, 320});
    for (int stroke = 0; stroke < points / 100; ++stroke) {
        view->Introductionpoint4(stroke % 6);
        view->Introductionpoint5(5);
        view->Introductionpoint1();
        for (int i = 0; i < 100; ++i) view->Introductionpoint3({5.0 + i * 5.5, 5.0 + (stroke * 37 + i * 3) % 310});
        view->Introductionpoint2();
    }
    view->Introductionpoint4(0);
    view->Introductionpoint5(5);
    view->Introductionpoint1();
    view->Introductionpoint3({100, 100});
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1136, 640);
    cairo_t* cairo = cairo_create(surface);
    cairo_scale(cairo, 2, 2);
    CairoPainter painter(cairo);
    view->draw(painter, view->bounds());   // the picture of finished strokes, once
    OffscreenPicture screen(1136, 640);
    std::vector<double> redraw, floor, bare;
    for (int round = 0; round < kRounds * 4; ++round) {
        redraw.push_back(timeOf([&] {
            view->Introductionpoint3({100.0 + round, 120});
            view->draw(painter, view->bounds());
        }));
        floor.push_back(timeOf([&] { painter.drawPicture(screen, Rect{0, 0, 568, 320}); }));
        if (round < kRounds) bare.push_back(timeOf([&] { view->drawFromPoints(painter); }));
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    return {median(redraw), median(floor), median(bare)};
}

void canvases()
{
    CanvasTimes small = canvas(1000), large = canvas(10000);
    std::printf("canvas redraw: 1,000 points %.2f ms, 10,000 points %.2f ms (%.2fx, goal 1.5x) %s\n", small.redraw * 1e3,
                large.redraw * 1e3, large.redraw / small.redraw, large.redraw <= 1.5 * small.redraw ? "ok" : "OVER");
    std::printf("floor (the picture alone) %.2f ms: 10,000 points at %.2fx (goal 3x) %s\n", large.floor * 1e3,
                large.redraw / large.floor, large.redraw <= 3 * large.floor ? "ok" : "OVER");
    std::printf("bare re-stroking of every path: 1,000 points %.2f ms, 10,000 points %.2f ms\n", small.bare * 1e3,
                large.bare * 1e3);
}

}  // namespace

int main()
{
    bool ok = pages();
    canvases();
    return ok ? 0 : 1;
}
