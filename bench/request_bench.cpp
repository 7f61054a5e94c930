// 2,000 sequential form POSTs to the simulator through FormRequest on the run loop (network
// thread, run-loop callbacks, loop-clock time-outs), against the same POSTs from one bare
// libcurl handle reused in a loop. Both numbers and their ratio are printed at the end, on
// standard error.
#include <benchmark/benchmark.h>

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "platform/net/FormRequest.h"
#include "platform/net/RequestOwner.h"

#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using platform::FormRequest;
using platform::RunLoop;
using platform::Value;

namespace {

constexpr int kPosts = 2000;
const char* kPath = "app/course/get_course_note.action";
const char* kReply = R"({"STATUS":0,"ERRCODE":"","ERRMSG":"","result":[]})";

schoolsim::SchoolSim& simulator()
{
    static schoolsim::SchoolSim* sim = [] {
        auto* s = new schoolsim::SchoolSim();
        if (!s->start()) std::abort();
        s->http().script(kPath, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(kReply)).always());
        return s;
    }();
    return *sim;
}

// Sends the next POST from the reply to the previous one, as a screen paging through would.
class ChainOwner : public platform::RequestOwner {
public:
    explicit ChainOwner(std::string url) : url_(std::move(url)) {}

    void start() { sendNext(); }
    bool done() const { return completed_ == kPosts || failed_; }
    bool failed() const { return failed_; }

    void handleRequest(FormRequest& request) override
    {
        if (request.failed()) failed_ = true;
        if (!request.failed() && !request.succeeded()) return;
        if (request.succeeded() && ++completed_ < kPosts)
            sendNext();
        else
            RunLoop::main().stop();
    }

private:
    void sendNext()
    {
        auto request = FormRequest::post(this, url_);
        request->addField("id", Value(1024)).addField("courseId", Value("88")).addField("page", Value(completed_));
        request->setHeader("sessionId", "5F1C2A9E").setTag(9527);
        request->send();
    }

    std::string url_;
    int completed_ = 0;
    bool failed_ = false;
};

void formRequestPosts(benchmark::State& state)
{
    const std::string url = simulator().baseUrl() + kPath;
    RunLoop::main().reset(false);
    for (auto _ : state) {
        ChainOwner owner(url);
        owner.start();
        RunLoop::main().run();   // the application's own way of running the loop, until stop()
        if (!owner.done() || owner.failed()) {
            state.SkipWithError("requests did not all succeed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(formRequestPosts)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t keepBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void bareCurlPosts(benchmark::State& state)
{
    const std::string url = simulator().baseUrl() + kPath;
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "sessionId: 5F1C2A9E");
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
    headers = curl_slist_append(headers, "Expect:");
    std::string response;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    for (auto _ : state) {
        for (int i = 0; i < kPosts; ++i) {
            std::string body = "id=1024&courseId=88&page=" + std::to_string(i);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
            response.clear();
            long status = 0;
            if (curl_easy_perform(easy) != CURLE_OK ||
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
                state.SkipWithError("bare POST failed");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
}
BENCHMARK(bareCurlPosts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Passes every report on to the reporter Google Benchmark's own flags chose (so that
// --benchmark_format works), keeping each benchmark's throughput (the median over repetitions
// when there are several) for the comparison.
class ThroughputReporter : public benchmark::BenchmarkReporter {
public:
    explicit ThroughputReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}

    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            auto rate = run.counters.find("items_per_second");
            if (rate == run.counters.end()) continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median_[name] = rate->second.value;
            else if (run.run_type == Run::RT_Iteration)
                last_[name] = rate->second.value;
        }
        shown_->ReportRuns(runs);
    }

    void Finalize() override { shown_->Finalize(); }

    double throughput(const std::string& name) const
    {
        if (auto it = median_.find(name); it != median_.end()) return it->second;
        if (auto it = last_.find(name); it != last_.end()) return it->second;
        return 0;
    }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
    std::map<std::string, double> median_;
    std::map<std::string, double> last_;
};

}  // namespace

int main(int argc, char** argv)
{
    // Both sides share the machine with whatever else runs, so by default compare medians of
    // interleaved repetitions; flags given on the command line come later and win.
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true",
                              "--benchmark_min_time=0.3"};
    for (auto& flag : defaults) args.push_back(flag.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    // The table (in the format asked for) goes to standard output, the comparison to standard
    // error, so that a machine-readable table stays readable.
    ThroughputReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.throughput("formRequestPosts");
    double bare = reporter.throughput("bareCurlPosts");
    if (ours > 0 && bare > 0)
        std::fprintf(stderr, "FormRequest: %.0f POSTs/s, bare libcurl: %.0f POSTs/s, ratio %.2f (goal at least 0.80)\n",
                     ours, bare, ours / bare);
    std::fprintf(stderr, "connections accepted by the simulator: %zu\n", simulator().http().connectionCount());
    benchmark::Shutdown();
    simulator().stop();
    return 0;
}
