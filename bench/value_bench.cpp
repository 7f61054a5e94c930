// Parsing a long list reply into Values and reading every field, against nlohmann's own
// document parse of the same text.
#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

const char* const kNames[] = {"张三", "李四老师", "王小明", "赵六", "陈晓华同学", "刘洋", "周杰", "吴老师"};

// A friend-list reply of 10,000 rows; ids and statuses arrive as numbers or numeric texts,
// as the servers send them.
const std::string& friendListReply()
{
    static const std::string text = [] {
        std::string s = R"({"STATUS":0,"ERRMSG":"","result":[)";
        // A number, or the same number as a text.
        auto number = [&s](long long n, bool asText) {
            if (asText) s += '"';
            s += std::to_string(n);
            if (asText) s += '"';
        };
        for (int i = 0; i < 10000; ++i) {
            if (i) s += ',';
            // Row ids start at 9000000000000000 and grow by 7919 a row (row 2 is
            // 9000000000015838), so every id is larger than 32 bits and is summed into a long
            // long.
            long long id = 9000000000000000LL + i * 7919LL;
            // Every fifth row (0, 5, 10, …) sends both its id and its friendStatus as quoted
            // texts, so toInt reads both the number and the text form.
            bool asText = i % 5 == 0;
            s += R"({"id":)";
            number(id, asText);
            s += R"(,"nickName":")";
            s += kNames[i % 8];
            s += std::to_string(i % 100);
            s += R"(","picUrl":"http://127.0.0.1:8600/upload/avatar/2016/)";
            s += std::to_string(id);
            s += R"(.jpg","friendStatus":)";
            number(i % 3, asText);
            s += '}';
        }
        s += "]}";
        return s;
    }();
    return text;
}

void BM_ValueParseAndReadEveryField(benchmark::State& state)
{
    const std::string& text = friendListReply();
    for (auto _ : state) {
        platform::Value reply = platform::JsonCodec::parse(text);
        long long sum = reply["STATUS"].toInt();
        size_t chars = 0;
        const platform::Value& rows = reply["result"];
        // Any count other than 10,000 means the text did not parse into the expected rows; the run
        // is marked as failed and stops instead of timing partial work.
        if (rows.count() != 10000) {
            state.SkipWithError("the reply did not parse");
            break;
        }
        for (const platform::Value& row : rows.elements()) {
            sum += row["id"].toInt();
            chars += row["nickName"].toText().size();
            chars += row["picUrl"].toText().size();
            sum += row["friendStatus"].toInt();
        }
        // Keeping sum and chars observed stops the field reads from being optimised away.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    // Throughput is the reply's size times the rounds, the same measure as the nlohmann row, so
    // the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ValueParseAndReadEveryField)->Unit(benchmark::kMillisecond);

void BM_nlohmannParseOnly(benchmark::State& state)
{
    const std::string& text = friendListReply();
    for (auto _ : state) {
        // Only the document parse is timed here; no field is read, unlike the Value row.
        nlohmann::json document = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_nlohmannParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
