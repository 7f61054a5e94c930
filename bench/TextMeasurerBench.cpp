// How long the text measurer takes for what the lists do per page: wrapped heights of rows
// (measured again on each reload, and new) and the one-character widths of the emoji layout.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/ui/TextMeasurer.h"

using platform::Font;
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

}  // namespace

BENCHMARK_MAIN();
