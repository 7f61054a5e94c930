// Replies that never end, trickle in for ever or redirect where they should not, against every
// kind of transfer: each fails as its owner's transport failure, within the memory a test
// states, stores nothing and leaves the run loop turning.
#include "SimHttpFixture.h"
#include "support/PeakMemory.h"

#include "core/CacheFileFetch.h"
#include "platform/base/AppPaths.h"
#include "platform/base/FileIo.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/TempFolder.h"
#include "platform/net/JsonWebClient.h"
#include "platform/net/TimedTransfer.h"
#include "platform/net/TransferLimits.h"
#include "platform/net/WebImageCache.h"
#include "platform/web/PageFetches.h"
#include "platform/web/PageLoad.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

using platform::FormRequest;
using platform::TransferLimits;
using platform::Value;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

constexpr size_t kMegabyte = TransferLimits::kMegabyte;

size_t residentBytesNow()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

size_t peakResidentBytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

// How far the process grew while it watched: the system's peak (getrusage) when a new one was
// set meanwhile, else the largest size seen while pumping (an earlier test may have left a
// higher peak).
class GrowthWatch {
public:
    GrowthWatch() : start_(residentBytesNow()), peakBefore_(peakResidentBytes()), largest_(start_) {}

    void sample() { largest_ = std::max(largest_, residentBytesNow()); }
    size_t grown() const
    {
        size_t peak = peakResidentBytes();
        size_t top = std::max(largest_, peak > peakBefore_ ? peak : 0);
        return top > start_ ? top - start_ : 0;
    }

private:
    size_t start_, peakBefore_, largest_;
};

// Every file under a folder, by its path inside it.
std::vector<std::string> filesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file()) files.push_back(it->path().lexically_relative(folder).string());
    return files;
}

// How a transfer under test ended, as its owner was told.
struct HostileOutcome {
    bool ended = false;
    bool failed = false;
    bool timedOut = false;

    void end(bool asFailure, bool asTimeOut = false)
    {
        ended = true;
        failed = asFailure;
        timedOut = asTimeOut;
    }
};

class HostileOutcomeOwner : public platform::RequestOwner {
public:
    explicit HostileOutcomeOwner(HostileOutcome& outcome) : outcome_(outcome) {}
    void handleRequest(FormRequest& request) override
    {
        if (request.failed() || request.succeeded()) outcome_.end(request.failed(), request.timedOut());
    }

private:
    HostileOutcome& outcome_;
};

}  // namespace

class HostileReplyTest : public SimHttpTest {
protected:
    void SetUp() override
    {
        SimHttpTest::SetUp();
        savedDataDir_ = platform::AppPaths::dataDir();
        std::string error;
        ASSERT_TRUE(platform::AppPaths::configure(data_.path() + "/data", &error)) << error;
    }
    void TearDown() override
    {
        if (!savedDataDir_.empty()) platform::AppPaths::configure(savedDataDir_);
        SimHttpTest::TearDown();
    }

    // Pumps until `done`, watching the process's size meanwhile.
    bool pumpWatching(GrowthWatch& watch, const std::function<bool()>& done,
                      std::chrono::milliseconds guard = hangGuard())
    {
        return pumpUntil(
            [&] {
                watch.sample();
                return done();
            },
            guard);
    }
    // A posted task runs on the next pass: the loop was not held by what came before.
    static bool loopTurns()
    {
        bool ran = false;
        platform::RunLoop::main().post([&ran] { ran = true; });
        return pumpUntil([&ran] { return ran; });
    }

    std::string savedDataDir_;
    TempFolder data_;
};

// Each kind of transfer against a reply that never ends: the transfer fails at its kind's
// ceiling as a transport failure (the simulator gives up after a gigabyte, so a client without
// a ceiling fails the memory bound instead of exhausting the machine).
TEST_F(HostileReplyTest, AnEndlessReplyFailsAtItsKindsCeilingAndNothingIsKept)
{
    using Start = std::function<std::shared_ptr<void>(const std::string& address, HostileOutcome& outcome)>;
    struct Case {
        const char* kind;
        std::string head;
        size_t mostGrowth;
        Start start;   // returns what must live while the transfer runs
        std::chrono::milliseconds guard = hangGuard();   // against a hang only
    };
    auto pictures = std::make_shared<platform::WebImageCache>(data_.path() + "/pictures");
    const Case cases[] = {
        {"a form's JSON reply", "{\"STATUS\":0,\"result\":\"", 192 * kMegabyte,
         [](const std::string& address, HostileOutcome& outcome) -> std::shared_ptr<void> {
             auto owner = std::make_shared<HostileOutcomeOwner>(outcome);
             FormRequest::post(owner.get(), address)->addField("id", Value(1)).send();
             return owner;
         }},
        {"a JSON client's reply", "[", 192 * kMegabyte,
         [](const std::string& address, HostileOutcome& outcome) -> std::shared_ptr<void> {
             platform::JsonWebClient client;
             client.get(
                 nullptr, address, Value::dict(), [&outcome](const Value&) { outcome.end(false); },
                 [&outcome](const std::string&) { outcome.end(true); });
             return nullptr;
         }},
        {"a picture", pngHeadedBytes(64, 64, ""), 192 * kMegabyte,
         [pictures](const std::string& address, HostileOutcome& outcome) -> std::shared_ptr<void> {
             pictures->load(address, [&outcome](const platform::WebPictureRef& picture) { outcome.end(!picture); });
             return nullptr;
         }},
        {"a page", "<html><body><p>", 192 * kMegabyte,
         [pictures](const std::string& address, HostileOutcome& outcome) -> std::shared_ptr<void> {
             platform::PageLoad::Callbacks callbacks;
             callbacks.finished = [&outcome](std::shared_ptr<platform::HtmlPage>) { outcome.end(false); };
             callbacks.failed = [&outcome](const std::string&) { outcome.end(true); };
             auto page = std::make_shared<platform::PageLoad>(address, platform::Size{320, 480}, *pictures, callbacks);
             page->start();
             return page;
         }},
        // Written to a file as it comes: the process does not grow with it. Half a gigabyte
        // comes before its ceiling, which can take minutes under the sanitizers on a busy machine.
        {"a courseware download", "%PDF-1.4\n", 64 * kMegabyte,
         [](const std::string& address, HostileOutcome& outcome) -> std::shared_ptr<void> {
             auto fetch = std::make_shared<CacheFileFetch>(address, "lesson/Ch1.pdf",
                                                           [&outcome](bool stored) { outcome.end(!stored); });
             fetch->start();
             return fetch;
         },
         hangGuard(std::chrono::minutes(5))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = "files/endless-" + std::to_string(&c - cases);
        http().script(path, SimScript::endless(SimReply::text(c.head, "application/octet-stream")).always());
        HostileOutcome outcome;
        GrowthWatch watch;
        std::shared_ptr<void> running = c.start(url(path), outcome);
        ASSERT_TRUE(pumpWatching(watch, [&] { return outcome.ended; }, c.guard)) << "the transfer never ended";
        EXPECT_TRUE(outcome.failed);
        EXPECT_FALSE(outcome.timedOut) << "a transport failure, not a time-out";
        if (kMemoryBoundsChecked) {
            EXPECT_LT(watch.grown(), c.mostGrowth) << "grew by " << watch.grown() / kMegabyte << " MB";
        }
        EXPECT_TRUE(loopTurns());
    }
    EXPECT_EQ(filesUnder(platform::AppPaths::dataDir()), std::vector<std::string>{});
    EXPECT_EQ(filesUnder(data_.path() + "/pictures"), std::vector<std::string>{});
}

// A download within its ceiling goes to disk as it comes, and into the cache whole; one that
// announces more than the ceiling is refused before its body.
TEST_F(HostileReplyTest, ACoursewareDownloadIsWrittenToDiskNotHeldInMemory)
{
    const size_t size = 96 * kMegabyte;
    http().script("files/big.pdf", SimScript::sized(SimReply::text("%PDF-1.4\n", "application/pdf"), size, 'p'));
    http().script("files/huge.pdf",
                  SimScript::sized(SimReply::text("%PDF-1.4\n", "application/pdf"), TransferLimits::kDownloadBytes + 1));
    struct Case {
        const char* path;
        bool stored;
    };
    for (const Case& c : {Case{"files/big.pdf", true}, Case{"files/huge.pdf", false}}) {
        SCOPED_TRACE(c.path);
        HostileOutcome outcome;
        CacheFileFetch fetch(url(c.path), c.path, [&outcome](bool ok) { outcome.end(!ok); });
        GrowthWatch watch;
        fetch.start();
        ASSERT_TRUE(pumpWatching(watch, [&] { return outcome.ended; }));
        EXPECT_EQ(!outcome.failed, c.stored);
        if (kMemoryBoundsChecked) {
            EXPECT_LT(watch.grown(), 48 * kMegabyte) << "grew by " << watch.grown() / kMegabyte << " MB";
        }
    }
    const std::string file = platform::KeyFileCache::shared().pathForKey("files/big.pdf");
    EXPECT_EQ(std::filesystem::file_size(file), size);
    EXPECT_EQ(platform::FileIo::read(file).value_or("").substr(0, 10), "%PDF-1.4\np");
    EXPECT_EQ(filesUnder(platform::KeyFileCache::shared().folderPath()),
              std::vector<std::string>{platform::KeyFileCache::fileNameForKey("files/big.pdf")});
}

// One byte a tenth of a second keeps the stall limit from ever firing; the deadline ends the
// attempt all the same, as a time-out.
TEST_F(HostileReplyTest, ATrickleOfBytesTimesOutAtTheDeadline)
{
    http().script("files/trickle.txt",
                  SimScript::trickle(SimReply::text("t", "text/plain"), std::chrono::milliseconds(100)).always());
    const double stall = FormRequest::kGetTimeoutSeconds;
    const double deadline = stall * TransferLimits::kDeadlineFactor;
    platform::HttpTransferPlan plan;
    plan.url = url("files/trickle.txt");
    bool ended = false, timedOut = false;
    auto transfer = platform::TimedTransfer::start(plan, platform::seconds(stall), 0,
                                                   [&](platform::TimedTransfer::Outcome& outcome) {
                                                       ended = true;
                                                       timedOut = outcome.timedOut;
                                                   });
    // Each step waits for a report of bytes moving, then moves the clock most of a stall limit.
    const double step = stall * 5 / 6;
    double elapsed = 0;
    while (elapsed + step < deadline) {
        int reports = transfer->progressReports();
        ASSERT_TRUE(pumpUntil([&] { return transfer->progressReports() > reports || ended; }));
        ASSERT_FALSE(ended) << "ended after " << elapsed << " s while bytes kept coming";
        advance(step);
        elapsed += step;
    }
    EXPECT_FALSE(ended) << "ended after " << elapsed << " s, before the deadline";
    int reports = transfer->progressReports();
    ASSERT_TRUE(pumpUntil([&] { return transfer->progressReports() > reports || ended; }));
    advance(deadline - elapsed);
    EXPECT_TRUE(ended) << "still open after " << deadline << " s";
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(loopTurns());
}

// The session header goes only to the host it was meant for; "localhost" is another host than
// "127.0.0.1", on the same simulator.
TEST_F(HostileReplyTest, ARedirectToAnotherHostLosesTheSessionHeader)
{
    const std::string otherHost = "http://localhost:" + std::to_string(http().port()) + "/";
    struct Case {
        std::string target;
        int status;
        bool keepsHeader;
        bool keepsBody;
    };
    for (const Case& c : {Case{url("app/same.action"), 307, true, true}, Case{otherHost + "app/other.action", 307, false, true},
                          Case{otherHost + "app/other.action", 308, false, true},
                          Case{otherHost + "app/other.action", 302, false, false},
                          Case{url("app/same.action"), 303, true, false}}) {
        SCOPED_TRACE(c.target + " " + std::to_string(c.status));
        http().clearRequests();
        http().script("app/moved.action", SimScript::redirect(c.target, c.status));
        http().script(schoolsim::SimHttpServer::normalizedPath(c.target.substr(c.target.find("/app/"))),
                      SimScript::replyWith(SimReply::json(R"({"STATUS":0})")));
        RecordingOwner owner;
        auto request = FormRequest::post(&owner, url("app/moved.action"));
        request->addField("password", Value("secret")).setHeader("sessionId", "S-9");
        request->send();
        ASSERT_TRUE(pumpUntil([&] { return owner.finished; }));
        EXPECT_TRUE(owner.succeeded);
        auto requests = http().requests();
        ASSERT_EQ(requests.size(), 2u);
        const auto& second = requests[1];
        EXPECT_EQ(second.hasHeader("sessionId"), c.keepsHeader);
        EXPECT_EQ(second.method, c.keepsBody ? "POST" : "GET");
        EXPECT_EQ(second.field("password"), c.keepsBody ? "secret" : "");
    }
}


// A small page listing many large pictures or stylesheets: the page's transfers take turns and
// share the page's bytes, so it neither takes gigabytes nor stores more than the page may pull;
// the rest fail as transport failures do, and the page still arrives. Pictures cut off part-way
// count the bytes they took, as whole ones do.
TEST_F(HostileReplyTest, APageOfManyLargeTransfersTakesTurnsWithinThePagesBytes)
{
    constexpr size_t kCount = 60;
    constexpr size_t kPictureSize = 19 * kMegabyte;
    constexpr size_t kSheetSize = 8 * kMegabyte - 4096;
    // Of 9 MB, then the connection drops. The simulator holds each whole reply it sends, in
    // this process: kept small, so that the growth measured is the page's.
    constexpr size_t kCutPictureSize = 8 * kMegabyte;
    constexpr size_t kMostGrowth = 400 * kMegabyte;
    std::string pictures = "<html><body><p>pictures</p>", sheets = "<html><head>", cut = "<html><body><p>cut</p>";
    const std::string cutBody = pngHeadedBytes(64, 64, std::string(kCutPictureSize + kMegabyte, ' '));
    SimScript cutPicture = SimScript::replyWith(SimReply::text(cutBody, "image/png"));
    cutPicture.closeAfterPart = true;
    cutPicture.partBytes = kCutPictureSize;
    for (size_t i = 0; i < kCount; ++i) {
        const std::string n = std::to_string(i);
        http().script("files/many/p" + n + ".png",
                      SimScript::sized(SimReply::text(pngHeadedBytes(64, 64, ""), "image/png"), kPictureSize).always());
        http().script("files/many/s" + n + ".css",
                      SimScript::sized(SimReply::text("p{color:red}", "text/css"), kSheetSize).always());
        http().script("files/many/c" + n + ".png", SimScript(cutPicture).always());
        pictures += "<img src=\"p" + n + ".png\">";
        sheets += "<link rel=\"stylesheet\" href=\"s" + n + ".css\">";
        cut += "<img src=\"c" + n + ".png\">";
    }
    http().script("files/many/pictures.html", SimScript::replyWith(SimReply::text(pictures + "</body></html>", "text/html")));
    http().script("files/many/sheets.html",
                  SimScript::replyWith(SimReply::text(sheets + "</head><body><p>sheets</p></body></html>", "text/html")));
    http().script("files/many/cut.html", SimScript::replyWith(SimReply::text(cut + "</body></html>", "text/html")));
    auto cache = std::make_shared<platform::WebImageCache>(data_.path() + "/pictures");
    struct Case {
        const char* page;
        const char* prefix;   // of the transfers it lists
        size_t size;          // what each of them takes
    };
    for (const Case& c : {Case{"files/many/pictures.html", "files/many/p", kPictureSize},
                          Case{"files/many/sheets.html", "files/many/s", kSheetSize},
                          Case{"files/many/cut.html", "files/many/c", kCutPictureSize}}) {
        SCOPED_TRACE(c.page);
        http().clearRequests();
        HostileOutcome outcome;
        size_t mostRunning = 0;
        GrowthWatch watch;
        platform::PageLoad::Callbacks callbacks;
        callbacks.finished = [&outcome](std::shared_ptr<platform::HtmlPage>) { outcome.end(false); };
        callbacks.failed = [&outcome](const std::string&) { outcome.end(true); };
        auto load = std::make_unique<platform::PageLoad>(url(c.page), platform::Size{320, 480}, *cache, callbacks);
        load->start();
        const auto listedRequests = [&] {
            size_t count = 0;
            for (const auto& request : http().requests())
                count += request.path.rfind(c.prefix, 0) == 0 && request.path != c.page ? 1 : 0;
            return count;
        };
        ASSERT_TRUE(pumpWatching(watch, [&] {
            mostRunning = std::max(mostRunning, platform::PageFetches::runningOverall());
            return outcome.ended && platform::PageFetches::runningOverall() == 0;
        }));
        EXPECT_FALSE(outcome.failed);
        if (kMemoryBoundsChecked) {
            EXPECT_LT(watch.grown(), kMostGrowth) << "grew by " << watch.grown() / kMegabyte << " MB";
        }
        EXPECT_LE(mostRunning, platform::PageFetches::kMostAtOnce);
        // A transfer starts only while the page has taken less than its bytes. Every one that
        // ended took its size, so when the last one started fewer than kMostBytes / size
        // (rounded up) had ended, and at most kMostAtOnce - 1 others were under way beside it.
        // The simulator waits for a slow reader, so on a loaded machine too none ends early.
        const size_t endedBeforeSpent = (platform::PageFetches::kMostBytes + c.size - 1) / c.size - 1;
        const size_t mostAsked = endedBeforeSpent + platform::PageFetches::kMostAtOnce;
        EXPECT_LE(listedRequests(), mostAsked);
        EXPECT_TRUE(loopTurns());
    }
    size_t stored = 0;
    for (const std::string& file : filesUnder(data_.path() + "/pictures"))
        stored += std::filesystem::file_size(data_.path() + "/pictures/" + file);
    EXPECT_LE(stored, platform::PageFetches::kMostBytes + platform::PageFetches::kMostAtOnce * kPictureSize);
    EXPECT_EQ(filesUnder(platform::AppPaths::dataDir()), std::vector<std::string>{});
}
