// What a server page costs the web view: a generated page of 100 questions (a title, a stem, four
// choices and a picture each, its pictures already in the picture cache) parsed and laid out at
// 320 points, and one scrolled screen of it drawn into a 2-pixels-a-point picture. The floors
// are the text measurer measuring the page's text runs alone, and pango drawing the runs that
// screen shows straight, one drawText each. The text measurer keeps what it measured, so the
// warm rows run with the page's texts remembered; the cold rows forget them before each page,
// so that their floor lays the runs out rather than looking them up.
//
// The engine gets a page within the HTML limits, checked first; the plain rows lay the same page
// out handed to the engine unchecked (as a page made again from its own source is), which is how
// every page went before the limits. The layout rows' times are the processor time of their
// rounds; each round of one engine is followed by one of the other (which the rows' CPU column
// counts too). Goal: the bounded layout within 1.1 times the plain one, warm and cold (the limits
// cost nothing on pages that respect them); after the table, one line for each goes to standard
// output, from the median of all the rounds of each.
//
// The worst-page rows build (parse and lay out) the page the style limits cost the engine most
// on: a thousand elements, and a style block and a linked sheet each filled to the page's room
// for style work with rules of the dearest declarations (shorthands the engine parses again for
// every element), every rule matching every element (the universal selector, dearer than a tag's); against the same page with both sheets
// empty. Goal: the styles within about a second of one core (HtmlBounds' budget); one line
// after the table gives the style work counted and the processor time a unit took.
//
// The picture-bomb row shows the first screen of a notice of 300 PNGs of 6,000 x 4,000 zero rows
// (about 70 KB each, 23 MB in all, inside the page's bytes) drawn at 30 x 20, its pictures in the
// picture cache, until nothing more decodes: the processor time of the whole process (the
// decoding queue's thread included). The page's pixel budget bounds it (it was 39 s when every
// picture the screen shows was decoded); one line after the table gives the pictures decoded,
// their pixels against the budget and the median time. Goal: under 10 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "platform/base/AppPaths.h"
#include "platform/base/RunLoop.h"
#include "platform/net/WebImageCache.h"
#include "platform/render/Snapshot.h"
#include "platform/ui/BundlePictures.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/web/HtmlBounds.h"
#include "platform/web/HtmlPage.h"
#include "platform/web/PagePictures.h"
#include "platform/web/PageStylesheet.h"
#include "../tests/support/TinyPng.h"
#include "../tests/support/ZeroRowsPng.h"

using namespace platform;

namespace {

constexpr int kQuestions = 100;
constexpr Size kScreen{320, 568};
constexpr double kScrolledTo = 4000;

struct Question {
    std::string title, stem;
    std::vector<std::string> choices;
};

std::vector<Question> questions()
{
    std::vector<Question> all;
    for (int i = 1; i <= kQuestions; ++i) {
        Question q;
        q.title = "第" + std::to_string(i) + "题（单选题，5分）";
        q.stem = "下列关于光合作用的说法中，正确的是哪一项？请仔细阅读题目后选择最合适的答案 Question " +
                 std::to_string(i);
        for (const char* letter : {"A", "B", "C", "D"})
            q.choices.push_back(std::string(letter) + ". 植物在光照条件下把二氧化碳和水合成有机物并释放氧气");
        all.push_back(std::move(q));
    }
    return all;
}

std::string pageHtml(const std::vector<Question>& all)
{
    std::string html = "<html><head><style>.t{font-weight:bold;color:#333333;font-size:17px}"
                       ".s{color:#444444;margin:4px 0}.c{color:#666666;padding-left:12px}"
                       "img{width:120px;height:60px}</style></head><body>";
    for (size_t i = 0; i < all.size(); ++i) {
        html += "<div class=\"q\"><p class=\"t\">" + all[i].title + "</p><p class=\"s\">" + all[i].stem + "</p>";
        html += "<img src=\"files/q" + std::to_string(i % 5) + ".png\">";
        for (const auto& choice : all[i].choices) html += "<div class=\"c\">" + choice + "</div>";
        html += "</div>";
    }
    return html + "</body></html>";
}

// A simulator serving the pictures, which are fetched into the cache once before timing.
struct Fixture {
    std::unique_ptr<schoolsim::SchoolSim> sim;
    std::vector<Question> all = questions();
    std::string html = pageHtml(all);
    std::string base;
    std::shared_ptr<PagePictures> pictures;

    Fixture()
    {
        AppPaths::configure(std::filesystem::temp_directory_path() / "teacher-webview-bench");
        RunLoop::main().reset(true);
        sim = std::make_unique<schoolsim::SchoolSim>();
        sim->start();
        for (int i = 0; i < 5; ++i)
            sim->http().script("files/q" + std::to_string(i) + ".png",
                               schoolsim::SimScript::replyWith(schoolsim::SimReply::text(tinyPng(240, 120), "image/png"))
                                   .always());
        base = sim->baseUrl() + "page.html";
        pictures = std::make_shared<PagePictures>(WebImageCache::shared());
        HtmlPage warm(html, base, {}, pictures);
        pictures->fetchWanted();
        for (int i = 0; i < 5; ++i) {
            const std::string address = sim->baseUrl() + "files/q" + std::to_string(i) + ".png";
            RunLoop::main().pumpUntil([&] { return pictures->sizeOf(address).has_value(); });
        }
    }
};

Fixture& fixture()
{
    static Fixture* made = new Fixture;
    return *made;
}

void forgetMeasuredTexts(benchmark::State& state, bool cold)
{
    if (!cold) return;
    state.PauseTiming();
    TextMeasurer::clearCaches();
    state.ResumeTiming();
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

enum class Engine { Bounded, Plain };

// The processor time of each round, by engine and by whether the texts were forgotten.
std::map<std::pair<Engine, bool>, std::vector<double>>& roundTimes()
{
    static std::map<std::pair<Engine, bool>, std::vector<double>> times;
    return times;
}

// One page laid out, its round's processor time kept.
double layOutOnce(Engine engine, bool cold)
{
    Fixture& f = fixture();
    if (cold) TextMeasurer::clearCaches();
    const double start = threadSeconds();
    HtmlPage page(HtmlPage::Source{f.html, f.base, {}, f.pictures, engine == Engine::Plain});
    page.layout(kScreen);
    benchmark::DoNotOptimize(page.contentSize());
    const double took = threadSeconds() - start;
    roundTimes()[{engine, cold}].push_back(took);
    return took;
}

// A round of the row's engine, then one of the other, so that the machine's load weighs on both
// alike; the row's time is its own engine's rounds.
void layOutPage(benchmark::State& state, bool cold, Engine engine)
{
    const Engine other = engine == Engine::Bounded ? Engine::Plain : Engine::Bounded;
    for (auto _ : state) {
        state.SetIterationTime(layOutOnce(engine, cold));
        layOutOnce(other, cold);
    }
}

void measureTextRunsFloor(benchmark::State& state, bool cold)
{
    Fixture& f = fixture();
    const double width = kScreen.width - 16;
    for (auto _ : state) {
        forgetMeasuredTexts(state, cold);
        double height = 0;
        for (const auto& q : f.all) {
            height += TextMeasurer::textSize(q.title, Font::boldSystem(17), {width, TextMeasurer::kNoLimit}).height;
            height += TextMeasurer::textSize(q.stem, Font::system(16), {width, TextMeasurer::kNoLimit}).height;
            for (const auto& c : q.choices)
                height += TextMeasurer::textSize(c, Font::system(16), {width - 12, TextMeasurer::kNoLimit}).height;
        }
        benchmark::DoNotOptimize(height);
    }
}

void layOutPageWarm(benchmark::State& state) { layOutPage(state, false, Engine::Bounded); }
void layOutPlainPageWarm(benchmark::State& state) { layOutPage(state, false, Engine::Plain); }
void measureTextRunsWarmFloor(benchmark::State& state) { measureTextRunsFloor(state, false); }
void layOutPageCold(benchmark::State& state) { layOutPage(state, true, Engine::Bounded); }
void layOutPlainPageCold(benchmark::State& state) { layOutPage(state, true, Engine::Plain); }
void measureTextRunsColdFloor(benchmark::State& state) { measureTextRunsFloor(state, true); }
BENCHMARK(layOutPageWarm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(layOutPlainPageWarm)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(measureTextRunsWarmFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(layOutPageCold)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(layOutPlainPageCold)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(measureTextRunsColdFloor)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

void printBoundsCost()
{
    for (const bool cold : {false, true}) {
        const double bounded = median(roundTimes()[{Engine::Bounded, cold}]);
        const double plain = median(roundTimes()[{Engine::Plain, cold}]);
        if (bounded == 0 || plain == 0) continue;
        const double ratio = bounded / plain;
        std::printf("%s layout: bounded %.2f ms, plain %.2f ms (median processor time of %zu and %zu rounds), "
                    "ratio %.3f (goal <= 1.1) %s\n",
                    cold ? "cold" : "warm", bounded * 1e3, plain * 1e3, roundTimes()[{Engine::Bounded, cold}].size(),
                    roundTimes()[{Engine::Plain, cold}].size(), ratio, ratio <= 1.1 ? "met" : "MISSED");
    }
}

// Of each worst page built: the style work of the last, and the processor time of each round.
struct WorstCost {
    size_t styleWork = 0;
    std::vector<double> rounds;
};
std::map<std::string, WorstCost> worstCosts;

void printWorstPageCost()
{
    for (const auto& [name, cost] : worstCosts) {
        if (cost.rounds.empty()) continue;
        const double seconds = median(cost.rounds);
        std::printf("worst %s page: style work %zu units (budget %zu), built in %.2f s of processor time (median of "
                    "%zu), %.3f us a unit\n",
                    name.c_str(), cost.styleWork, 2 * HtmlBounds::kMostStyleWork, seconds, cost.rounds.size(),
                    cost.styleWork ? seconds * 1e6 / double(cost.styleWork) : 0.0);
    }
}

void drawScrolledScreen(benchmark::State& state)
{
    Fixture& f = fixture();
    HtmlPage page(f.html, f.base, {}, f.pictures);
    page.layout(kScreen);
    Snapshot picture(kScreen);
    for (auto _ : state) {
        Painter& painter = picture.painter();
        painter.save();
        painter.translate(0, -kScrolledTo);
        page.draw(painter, Rect(0, kScrolledTo, kScreen.width, kScreen.height));
        painter.restore();
    }
    // WEBVIEW_BENCH_PNG=file.png saves the picture it times.
    if (const char* path = std::getenv("WEBVIEW_BENCH_PNG")) picture.writePng(path);
}
BENCHMARK(drawScrolledScreen)->Unit(benchmark::kMillisecond);

// The first frame after a layout also records what the whole page draws.
void drawFirstScreenAfterLayout(benchmark::State& state)
{
    Fixture& f = fixture();
    HtmlPage page(f.html, f.base, {}, f.pictures);
    Snapshot picture(kScreen);
    for (auto _ : state) {
        state.PauseTiming();
        page.layout(kScreen);
        state.ResumeTiming();
        Painter& painter = picture.painter();
        painter.save();
        painter.translate(0, -kScrolledTo);
        page.draw(painter, Rect(0, kScrolledTo, kScreen.width, kScreen.height));
        painter.restore();
    }
}
BENCHMARK(drawFirstScreenAfterLayout)->Unit(benchmark::kMillisecond);

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Of the picture-bomb page: the pictures decoded, their pixels, the processor time of each round.
struct BombCost {
    size_t decoded = 0;
    long long pixels = 0;
    std::vector<double> rounds;
};
BombCost bombCost;

void printBombPageCost()
{
    if (bombCost.rounds.empty()) return;
    const double seconds = median(bombCost.rounds);
    std::printf("picture-bomb page: %zu pictures decoded, %lld pixels (budget %lld), first screen in %.2f s of "
                "processor time (median of %zu; goal < 10 s) %s\n",
                bombCost.decoded, bombCost.pixels, PagePictures::kMostPixels, seconds, bombCost.rounds.size(),
                seconds < 10 ? "met" : "MISSED");
}

void showPictureBombPage(benchmark::State& state)
{
    constexpr int kPictures = 300;
    Fixture& f = fixture();
    static const bool served = [&] {
        f.sim->http().script("files/zero.png", schoolsim::SimScript::replyWith(schoolsim::SimReply::text(
                                                   zeroRowsPng(6000, 4000), "image/png")).always());
        return true;
    }();
    (void)served;
    static int round = 0;
    for (auto _ : state) {
        // Addresses of its own each round, so that nothing is kept decoded from the one before.
        ++round;
        std::string html;
        std::vector<std::string> addresses;
        for (int i = 0; i < kPictures; ++i) {
            const std::string path = "files/zero.png?r=" + std::to_string(round) + "&n=" + std::to_string(i);
            html += "<img width=30 height=20 src=\"" + path + "\">";
            addresses.push_back(f.sim->baseUrl() + path);
        }
        auto pictures = std::make_shared<PagePictures>(WebImageCache::shared());
        HtmlPage page(html, f.base, {}, pictures);
        pictures->fetchWanted();
        for (const std::string& address : addresses)
            RunLoop::main().pumpUntil([&] { return pictures->sizeOf(address).has_value(); });
        page.layout(kScreen);
        Snapshot picture(kScreen);
        std::mutex mutex;
        BombCost cost;
        BundlePictures::watchRemoteDecodesForTest([&](const std::string&, long long pixels) {
            std::lock_guard lock(mutex);
            ++cost.decoded;
            cost.pixels += pixels;
        });
        const double start = processSeconds();
        // Drawn again until a frame asks for nothing more to be decoded.
        do {
            page.draw(picture.painter(), Rect(0, 0, kScreen.width, kScreen.height));
            RunLoop::main().pumpUntil([] { return !BundlePictures::decodingRemote(); });
            page.draw(picture.painter(), Rect(0, 0, kScreen.width, kScreen.height));
        } while (BundlePictures::decodingRemote());
        const double seconds = processSeconds() - start;
        BundlePictures::watchRemoteDecodesForTest(nullptr);
        state.SetIterationTime(seconds);
        std::lock_guard lock(mutex);
        bombCost.decoded = cost.decoded;
        bombCost.pixels = cost.pixels;
        bombCost.rounds.push_back(seconds);
    }
}
BENCHMARK(showPictureBombPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The worst pages the style limits allow, or the same pages with their sheets empty: a wide
// page whose rules' declarations are the dearest to apply, and a page of 60 nested blocks whose
// rules have the engine try every choice of two ancestors, in vain.
enum class WorstShape { Wide, Deep };

struct WorstPage {
    static constexpr int kElements = 1000;
    static constexpr int kDepth = 60;
    static constexpr const char* kSheet = "http://127.0.0.1:9/worst.css";
    std::string html;
    HtmlPage::Stylesheets sheets;

    WorstPage(bool styled, WorstShape shape)
    {
        const bool wide = shape == WorstShape::Wide;
        const std::string rule = wide ? "*{font:0 a;font:0 a;font:0 a;font:0 a;font:0 a;font:0 a;font:0 a;font:0 a}"
                                      : ".x div div{color:red}";
        std::string elements;
        for (int i = 0; i < (wide ? kElements : kDepth); ++i) elements += wide ? "<div>x</div>" : "<div>";
        const auto page = [&](const std::string& block) {
            return "<style>" + block + "</style><link rel=\"stylesheet\" href=\"" + kSheet + "\">" + elements;
        };
        const HtmlBounds::StyleRoom room = HtmlBounds::Checked(page("")).styleRoom();
        const size_t rules = styled ? room.work / HtmlBounds::styleWork(rule, room) : 0;
        std::string filled;
        for (size_t i = 0; i < rules; ++i) filled += rule;
        html = page(filled);
        sheets[kSheet] = PageStylesheet(filled);
    }
};

void buildWorstPage(benchmark::State& state, bool styled, WorstShape shape)
{
    fixture();
    const WorstPage worst(styled, shape);
    for (auto _ : state) {
        const double start = threadSeconds();
        HtmlPage page(worst.html, "http://127.0.0.1:9/worst.html", worst.sheets, fixture().pictures);
        page.layout(kScreen);
        const double took = threadSeconds() - start;
        state.SetIterationTime(took);
        if (!styled) continue;
        WorstCost& cost = worstCosts[shape == WorstShape::Wide ? "wide" : "deep"];
        cost.styleWork = page.styleWork();
        cost.rounds.push_back(took);
    }
}

void buildWorstStyledPage(benchmark::State& state) { buildWorstPage(state, true, WorstShape::Wide); }
void buildWorstPageWithoutSheets(benchmark::State& state) { buildWorstPage(state, false, WorstShape::Wide); }
void buildWorstDeepStyledPage(benchmark::State& state) { buildWorstPage(state, true, WorstShape::Deep); }
void buildWorstDeepPageWithoutSheets(benchmark::State& state) { buildWorstPage(state, false, WorstShape::Deep); }
BENCHMARK(buildWorstStyledPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(buildWorstPageWithoutSheets)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(buildWorstDeepStyledPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(buildWorstDeepPageWithoutSheets)->UseManualTime()->Unit(benchmark::kMillisecond);

// The runs one screen shows, each drawn straight where it lies.
void drawVisibleRunsFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    const double width = kScreen.width - 16;
    Snapshot picture(kScreen);
    // The questions laid out as plain blocks, to find those that fall on the screen.
    struct Run {
        std::string text;
        Font font;
        Rect rect;
    };
    std::vector<Run> runs;
    double y = 0;
    auto add = [&](const std::string& text, Font font, double w) {
        const double h = TextMeasurer::textSize(text, font, {w, TextMeasurer::kNoLimit}).height;
        if (y + h > kScrolledTo && y < kScrolledTo + kScreen.height)
            runs.push_back({text, font, Rect(8, y - kScrolledTo, w, h)});
        y += h;
    };
    for (const auto& q : f.all) {
        add(q.title, Font::boldSystem(17), width);
        add(q.stem, Font::system(16), width);
        y += 60;
        for (const auto& c : q.choices) add(c, Font::system(16), width - 12);
    }
    for (auto _ : state) {
        Painter& painter = picture.painter();
        for (const Run& run : runs) painter.drawText(run.text, run.font, Color::black(), run.rect, TextAlignment::Left);
    }
}
BENCHMARK(drawVisibleRunsFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printBoundsCost();
    printWorstPageCost();
    printBombPageCost();
    return 0;
}
