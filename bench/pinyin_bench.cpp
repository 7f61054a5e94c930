// Keying and sorting 10,000 Chinese names as the pickers do, against sorting the same names
// with ICU's collator for Chinese (pinyin order), by comparisons and by sort keys.
#include "core/ChineseString.h"

#include <benchmark/benchmark.h>
#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Used both to size the generated list and to report items processed, so each iteration counts as
// 10,000 names sorted.
constexpr int kNames = 10000;

// Common surnames and given-name characters; a few names carry a school's punctuation or
// Latin letters, as real lists do.
const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马",
                                 "朱", "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "曾",
                                 "查", "长孙", "欧阳", "司马"};
const char* const kGiven[] = {"伟", "芳", "娜", "秀", "英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇",
                              "艳", "杰", "娟", "涛", "明", "超", "兰", "霞", "平", "刚", "桂", "文", "华",
                              "建", "国", "晓", "红", "玉", "海", "志", "婷", "雪", "鹏", "宇", "浩", "然",
                              "子", "轩", "欣", "怡", "博", "思", "晨", "嘉", "梓", "涵", "一"};

// Built once, on first call, by a static lambda. A fixed seed of 2016 for the generator gives the
// same names in the same order on every run, so every benchmark sorts identical input.
const std::vector<std::string>& names()
{
    static const std::vector<std::string> list = [] {
        std::mt19937 random(2016);
        // Picks an entry at random() modulo the pool's size; a pool is either the surname or the
        // given-name array.
        auto pick = [&random](const auto& pool) { return pool[random() % std::size(pool)]; };
        std::vector<std::string> out;
        out.reserve(kNames);
        for (int i = 0; i < kNames; ++i) {
            std::string name = pick(kSurnames);
            name += pick(kGiven);
            // Half the names, on average, get a second given character. Together with the compound
            // surnames, this gives names of two to four characters.
            if (random() % 2) name += pick(kGiven);
            // Index 0 meets both this rule and the next. It ends as "Class 0", then the name, then
            // "(本部)"; index 97 gets the prefix "Class 7" because 97 % 9 is 7.
            if (i % 50 == 0) name += "(本部)";
            if (i % 97 == 0) name = "Class " + std::to_string(i % 9) + name;
            out.push_back(std::move(name));
        }
        return out;
    }();
    return list;
}

// The id is the name's index, so an entry can be traced back to its place in names() after
// sorting.
std::vector<ChineseString> entries()
{
    std::vector<ChineseString> list;
    list.reserve(names().size());
    for (size_t i = 0; i < names().size(); ++i) {
        ChineseString entry;
        entry.setHanzi(names()[i]);
        entry.setIdStr(std::to_string(i));
        list.push_back(std::move(entry));
    }
    return list;
}

// On failure the benchmark is marked as skipped and a null or failed collator is returned. Each
// caller checks for null and returns before its timed loop.
std::unique_ptr<icu::Collator> chineseCollator(benchmark::State& state)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("zh"), status));
    if (U_FAILURE(status) || !collator) state.SkipWithError("no Chinese collator in ICU");
    return collator;
}

void BM_ChineseStringKeyAndSort(benchmark::State& state)
{
    // The entries are built before the loop, so only the keying and sorting are timed.
    const std::vector<ChineseString> input = entries();
    for (auto _ : state) {
        std::vector<ChineseString> sorted = ChineseString::ReturnSortChineseArrar(input);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

void BM_ChineseStringSections(benchmark::State& state)
{
    const std::vector<ChineseString> input = entries();
    for (auto _ : state) {
        auto titles = ChineseString::IndexArray(input);
        auto sections = ChineseString::LetterSortArray(input);
        benchmark::DoNotOptimize(titles.data());
        benchmark::DoNotOptimize(sections.data());
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

// The collator compares the UTF-8 names directly, as a sort would call it.
void BM_icuCollatorSort(benchmark::State& state)
{
    auto collator = chineseCollator(state);
    if (!collator) return;
    for (auto _ : state) {
        // The pointer list is rebuilt each iteration, so every sort starts from the generated
        // order and not from an already sorted one.
        std::vector<const std::string*> order;
        order.reserve(names().size());
        for (const auto& name : names()) order.push_back(&name);
        std::stable_sort(order.begin(), order.end(), [&collator](const std::string* a, const std::string* b) {
            UErrorCode status = U_ZERO_ERROR;
            // Returns true only for UCOL_LESS, so names the collator calls equal are not less than
            // each other, as std::stable_sort's strict weak order needs.
            return collator->compareUTF8(*a, *b, status) == UCOL_LESS;
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

// Sort keys made once per name, then compared as bytes: ICU's fastest way to sort a list.
void BM_icuCollatorSortKeys(benchmark::State& state)
{
    auto collator = chineseCollator(state);
    if (!collator) return;
    for (auto _ : state) {
        std::vector<std::pair<std::string, size_t>> keyed;
        keyed.reserve(names().size());
        for (size_t i = 0; i < names().size(); ++i) {
            icu::UnicodeString text = icu::UnicodeString::fromUTF8(names()[i]);
            // The key starts with a 64-byte buffer, and getSortKey returns the full length it
            // needs. If that is larger, the buffer grows and the key is made again. For example, a
            // 20-byte key fits the first try and is then cut to 20 bytes.
            std::string key(64, '\0');
            int32_t length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
            if (length > static_cast<int32_t>(key.size())) {
                key.resize(static_cast<size_t>(length));
                collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), length);
            }
            key.resize(static_cast<size_t>(length));
            keyed.emplace_back(std::move(key), i);
        }
        // std::string's < compares its chars as unsigned, so keys sort byte by byte. The index in
        // .second maps each key back to its name.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(keyed.data());
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

}  // namespace

BENCHMARK(BM_ChineseStringKeyAndSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChineseStringSections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_icuCollatorSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_icuCollatorSortKeys)->Unit(benchmark::kMillisecond);

// Supplies main, which parses the benchmark flags and runs the four benchmarks registered above.
BENCHMARK_MAIN();
