// How long the text measurer takes for what the lists do per page: wrapped heights of rows
// (measured again on each reload, and new) and the one-character widths of the emoji layout.
//
// And how long texts from 1,000 to 1,000,000 characters (one unbroken word, or words with spaces)
// cost: measuring and drawing a one-line label (320 points wide) and a screen of text (320 x 568,
// no line limit), each round a text not measured before, against the same views holding only
// the part that shows (the floor); and the whole height of a text wrapped at 320 points against
// pango laying out the same text with spaces once. Times are the processor time of the rounds.
// After the table, one line per goal goes to
// standard error: the views cost the same for a long text as for a short one (the 1,000,000-
// character case at most twice the 1,000-character one), the whole height costs at most 1.5
// times pango's single layout, for an unbroken word too, and a message of letters under hundreds
// of thousands of marks takes no round over 100 ms in any place (see hostileClusters).
#include <benchmark/benchmark.h>
#include <pango/pango.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/Snapshot.h"
#include "platform/render/ViewRenderer.h"
#include "platform/gfx/FontEngine.h"
#include "platform/ui/Label.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/TextLayout.h"
#include "platform/gfx/TextMeasurer.h"

using platform::Font;
using platform::Label;
using platform::Rect;
using platform::Size;
using platform::Snapshot;
using platform::TextMeasurer;

namespace {

std::vector<std::string> pageOfRows()
{
    std::vector<std::string> rows;
    for (int i = 0; i < 20; ++i) {
        std::string text;
        for (int j = 0; j <= i % 5; ++j)
            text += "今天的课堂笔记：第" + std::to_string(i) + "章的重点是 Unit 3 的阅读理解，请同学们复习。";
        rows.push_back(text);
    }
    return rows;
}

void rowHeightsOfAPage(benchmark::State& state)
{
    const auto rows = pageOfRows();
    for (auto _ : state) {
        double total = 0;
        for (const auto& row : rows)
            total += TextMeasurer::textSize(row, Font::system(13), {263, TextMeasurer::kNoLimit}).height;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(rowHeightsOfAPage);

// Texts never measured before, as on the first load of a page.
void rowHeightsOfANewPage(benchmark::State& state)
{
    const auto rows = pageOfRows();
    int64_t serial = 0;
    for (auto _ : state) {
        double total = 0;
        for (const auto& row : rows)
            total += TextMeasurer::textSize(row + std::to_string(++serial), Font::system(13),
                                            {263, TextMeasurer::kNoLimit})
                         .height;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(rowHeightsOfANewPage);

void oneCharacterWidths(benchmark::State& state)
{
    const std::vector<std::string> glyphs = {"今", "天", "a", "W", "，", "1", "的", "课"};
    for (auto _ : state) {
        double total = 0;
        for (const auto& glyph : glyphs)
            total += TextMeasurer::textSize(glyph, Font::system(16), {200, 36}).width;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
}
BENCHMARK(oneCharacterWidths);

enum Kind { kUnbroken, kSpaced };

const Font kLabelFont = Font::system(17);
const Font kTextFont = Font::system(13);
constexpr double kScreenWidth = 320, kScreenHeight = 568, kLabelHeight = 21;

// Letters a to z over and over, with a space after every seventh when spaced.
std::string longText(Kind kind, size_t characters)
{
    std::string text(characters, 'a');
    for (size_t i = 0; i < characters; ++i)
        text[i] = kind == kSpaced && i % 8 == 7 ? ' ' : static_cast<char>('a' + i * 7 % 26);
    return text;
}

// A text not measured before: the round's number, in letters, over its first characters.
void stamp(std::string& text, int64_t round)
{
    for (size_t i = 0; i < 8 && i < text.size(); ++i, round /= 10)
        if (text[i] != ' ')
            text[i] = static_cast<char>('A' + round % 10);
}

// Seconds a round took, by what was timed (its benchmark, kind, length and floor), from the last
// (longest) run of each.
using Case = std::tuple<std::string, int64_t, int64_t, int64_t>;
std::map<Case, double>& roundTimes()
{
    static std::map<Case, double> times;
    return times;
}

// The thread's processor time: other programs busy on the machine do not blur the ratios.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times `round` alone, after `prepare` each time.
template <class Prepare, class Round>
void timeRounds(benchmark::State& state, const std::string& name, int64_t floor, Prepare&& prepare, Round&& round)
{
    double total = 0;
    for (auto _ : state) {
        prepare();
        const double start = threadSeconds();
        round();
        const double seconds = threadSeconds() - start;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    roundTimes()[{name, state.range(0), state.range(1), floor}] = total / static_cast<double>(state.iterations());
}

// The first characters of the text that fill the view: where one more would not show.
size_t shownCharacters(const std::string& text, const Font& font, Size size, int lines)
{
    size_t count = 1;
    while (count < text.size()) {
        const std::string part = text.substr(0, count);
        const bool fills = lines == 1 ? TextMeasurer::lineWidth(part, font) > size.width
                                      : TextMeasurer::textSize(part, font, {size.width, TextMeasurer::kNoLimit}).height >
                                            size.height;
        if (fills)
            break;
        count += std::max<size_t>(1, count / 8);
    }
    return std::min(count, text.size());
}

// Measures and draws a view of that size holding a new text each round; with the third argument
// set, only the part of the text that shows (the floor).
void measureAndDraw(benchmark::State& state, const std::string& name, const Font& font, Size size, int lines)
{
    const auto kind = static_cast<Kind>(state.range(0));
    std::string base = longText(kind, static_cast<size_t>(state.range(1)));
    if (state.range(2))
        base.resize(shownCharacters(base, font, size, lines));
    Label label(Rect{0, 0, size.width, size.height});
    label.setFont(font);
    label.setNumberOfLines(lines);
    Snapshot picture(size);
    int64_t round = 0;
    timeRounds(
        state, name, state.range(2),
        [&] {
            std::string text = base;
            stamp(text, ++round);
            label.setText(std::move(text));
        },
        [&] {
            benchmark::DoNotOptimize(label.textLayout().metrics());
            platform::drawViewTree(label, picture.painter());
        });
}

void oneLineLabel(benchmark::State& state)
{
    measureAndDraw(state, "label", kLabelFont, {kScreenWidth, kLabelHeight}, 1);
}

// A screen of text: no line limit, a screen's height.
void screenOfText(benchmark::State& state)
{
    measureAndDraw(state, "text view", kTextFont, {kScreenWidth, kScreenHeight}, 0);
}

// The height of the whole text wrapped at the screen's width, a new text each round.
void wholeHeight(benchmark::State& state)
{
    std::string text = longText(static_cast<Kind>(state.range(0)), static_cast<size_t>(state.range(1)));
    int64_t round = 0;
    timeRounds(
        state, "whole", 0, [&] { stamp(text, ++round); },
        [&] { benchmark::DoNotOptimize(TextMeasurer::textSize(text, kTextFont, {kScreenWidth, TextMeasurer::kNoLimit})); });
}

// Pango laying out the whole spaced text once, in the measurer's fonts.
void pangoWholeHeight(benchmark::State& state)
{
    const std::string text = longText(kSpaced, static_cast<size_t>(state.range(1)));
    timeRounds(
        state, "pango", 0, [] {},
        [&] {
            platform::fontengine::withLayout(text, kTextFont, {kScreenWidth, TextMeasurer::kNoLimit},
                                             platform::TextAlignment::Left, 0,
                                             [](PangoLayout* layout) {
                                                 int width = 0, height = 0;
                                                 pango_layout_get_size(layout, &width, &height);
                                                 benchmark::DoNotOptimize(height);
                                             });
        });
}

const std::vector<int64_t> kLengths = {1000, 10000, 100000, 1000000};

void viewArguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"unbroken0_spaced1", "characters", "floor"});
    for (int64_t kind : {kUnbroken, kSpaced})
        for (int64_t floor : {0, 1})
            for (int64_t length : kLengths)
                bench->Args({kind, length, floor});
    bench->UseManualTime();
}

void wholeArguments(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"unbroken0_spaced1", "characters"});
    for (int64_t kind : {kUnbroken, kSpaced})
        for (int64_t length : kLengths)
            bench->Args({kind, length});
    bench->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(oneLineLabel)->Apply(viewArguments);
BENCHMARK(screenOfText)->Apply(viewArguments);
BENCHMARK(wholeHeight)->Apply(wholeArguments);
// Pango's single layout of 1,000,000 characters goes wrong (a few thousand lines of the twenty
// thousand), so the whole height is compared at 100,000.
constexpr int64_t kWholeCompared = 100000;

BENCHMARK(pangoWholeHeight)->Apply([](benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"unbroken0_spaced1", "characters"});
    for (int64_t length : kLengths)
        if (length <= kWholeCompared)
            bench->Args({kSpaced, length});
    bench->UseManualTime()->Unit(benchmark::kMillisecond);
});

// A message another user may send: a letter under 200,000 marks and one under 100,000 (about
// 600 KB), a new one each round, in a one-line label as a sender's name shows it, a screen of
// text, and the height of the whole text wrapped at the screen's width. Each round is one
// stretch of the run loop; the goal is none over 100 ms.
std::string hostileMessage()
{
    std::string text = "H0STILE";
    for (int i = 0; i < 200000; ++i) text += "\u0301";
    text += "a";
    for (int i = 0; i < 100000; ++i) text += "\u0308";
    return text;
}

enum HostilePlace { kNameLabel, kScreenOfText, kWholeHeightOfText };

// The longest round of those places, in seconds.
double& hostileLongest()
{
    static double longest = 0;
    return longest;
}

void hostileClusters(benchmark::State& state)
{
    const auto place = static_cast<HostilePlace>(state.range(0));
    const std::string base = hostileMessage();
    const Size size = place == kNameLabel ? Size{200, 20} : Size{kScreenWidth, kScreenHeight};
    Label label(Rect{0, 0, size.width, size.height});
    label.setFont(place == kNameLabel ? Font::system(14) : kTextFont);
    label.setNumberOfLines(place == kNameLabel ? 1 : 0);
    Snapshot picture(size);
    int64_t round = 0;
    double longest = 0;
    for (auto _ : state) {
        std::string text = base;
        stamp(text, ++round);
        label.setText(text);
        const double start = threadSeconds();
        if (place == kWholeHeightOfText) {
            benchmark::DoNotOptimize(TextMeasurer::textSize(text, kTextFont, {kScreenWidth, TextMeasurer::kNoLimit}));
        } else {
            benchmark::DoNotOptimize(label.sizeThatFits(size));
            benchmark::DoNotOptimize(label.textLayout().metrics());
            platform::drawViewTree(label, picture.painter());
        }
        const double seconds = threadSeconds() - start;
        state.SetIterationTime(seconds);
        longest = std::max(longest, seconds);
    }
    hostileLongest() = std::max(hostileLongest(), longest);
}

BENCHMARK(hostileClusters)->Apply([](benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"name0_screen1_whole2"});
    for (int64_t place : {kNameLabel, kScreenOfText, kWholeHeightOfText})
        bench->Arg(place);
    bench->UseManualTime()->Unit(benchmark::kMillisecond);
});

// The worse of unbroken and spaced: the longest text's round over the shortest's, or (for the
// whole height) over pango's single layout of the spaced text.
void printGoals()
{
    const auto& times = roundTimes();
    auto ratio = [&](const Case& over, const Case& under) {
        auto a = times.find(over), b = times.find(under);
        return a == times.end() || b == times.end() || b->second <= 0 ? -1.0 : a->second / b->second;
    };
    const int64_t shortest = kLengths.front(), longest = kLengths.back();
    for (const std::string name : {"label", "text view"}) {
        double worst = -1;
        for (int64_t kind : {kUnbroken, kSpaced})
            worst = std::max(worst, ratio({name, kind, longest, 0}, {name, kind, shortest, 0}));
        if (worst >= 0)
            std::fprintf(stderr, "%s flat ratio %.2f (goal 2)\n", name.c_str(), worst);
    }
    double worst = -1;
    for (int64_t kind : {kUnbroken, kSpaced})
        worst = std::max(worst, ratio({"whole", kind, kWholeCompared, 0}, {"pango", kSpaced, kWholeCompared, 0}));
    if (worst >= 0)
        std::fprintf(stderr, "whole height ratio %.2f (goal 1.5)\n", worst);
    if (hostileLongest() > 0)
        std::fprintf(stderr, "hostile clusters longest stretch %.1f ms (goal 100)\n", hostileLongest() * 1000);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    printGoals();
    benchmark::Shutdown();
    return 0;
}
