// The networking layer's threads meeting: the run loop starts, cancels and reads transfers
// while curl's network thread finishes others and posts them back, and the picture cache's
// disk worker reads and writes while the loop loads, cancels and drops caches. Nothing waits
// for the other side to settle first. Built with ThreadSanitizer in CI, where any
// unsynchronised access fails the run.
#include "SimHttpFixture.h"

#include "platform/net/WebImageCache.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using platform::FormRequest;
using platform::WebImageCache;
using platform::WebPictureRef;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

constexpr int kRequests = 24;

// A picture large enough to take several reads on the network thread.
std::string largePictureBytes(uint32_t width, uint32_t height)
{
    return pngHeadedBytes(width, height, std::string(64 * 1024, 'p'));
}

}  // namespace

class NetThreadsRaceTest : public SimHttpTest {
protected:
    void TearDown() override
    {
        cache_.reset();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
        SimHttpTest::TearDown();
    }

    WebImageCache& freshCache()
    {
        if (folder_.empty()) {
            folder_ = std::filesystem::temp_directory_path() / ("net-race-" + std::to_string(::getpid()));
            std::filesystem::remove_all(folder_);
        }
        cache_ = std::make_unique<WebImageCache>(folder_.string());
        return *cache_;
    }

    void servePictures(int count)
    {
        for (int i = 0; i < count; ++i)
            http().script(picturePath(i), SimScript::replyWith(SimReply::text(largePictureBytes(10 + i, 20), "image/png")).always());
    }
    static std::string picturePath(int i) { return "files/race-" + std::to_string(i) + ".png"; }

    std::filesystem::path folder_;
    std::unique_ptr<WebImageCache> cache_;
};

TEST_F(NetThreadsRaceTest, CancelsLandWhileTransfersFinishAndOnlyTheLiveOnesReport)
{
    const std::string reply = R"({"STATUS":0,"pad":")" + std::string(32 * 1024, 'x') + "\"}";
    http().script("app/race.action", SimScript::replyWith(SimReply::json(reply)).always());
    std::vector<std::unique_ptr<RecordingOwner>> owners;
    std::vector<std::shared_ptr<FormRequest>> requests;
    for (int i = 0; i < kRequests; ++i) {
        owners.push_back(std::make_unique<RecordingOwner>());
        auto request = i % 2 ? FormRequest::post(owners.back().get(), url("app/race.action"))
                             : FormRequest::get(owners.back().get(), url("app/race.action"));
        request->addField("n", platform::Value(i)).setTag(i);
        request->send();
        requests.push_back(request);
    }
    // A third cancelled before the network thread has taken them, a third once replies are
    // arriving, while the others may be finishing on the network thread at that very moment.
    for (int i = 1; i < kRequests; i += 3) requests[i]->cancel();
    ASSERT_TRUE(pumpUntil([&] { return owners[0]->finished || owners[3]->finished; }));
    for (int i = 2; i < kRequests; i += 3) requests[i]->cancel();

    ASSERT_TRUE(pumpUntil([&] {
        for (int i = 0; i < kRequests; i += 3)
            if (!owners[i]->finished) return false;
        return true;
    }));
    // Late deliveries of the cancelled ones find nobody.
    pumpFor(200);
    for (int i = 0; i < kRequests; ++i) {
        SCOPED_TRACE(i);
        switch (i % 3) {
        case 0:
            EXPECT_TRUE(owners[i]->succeeded) << owners[i]->trace;
            EXPECT_EQ(owners[i]->text, reply);
            break;
        case 1:
            EXPECT_TRUE(requests[i]->cancelled());
            EXPECT_FALSE(owners[i]->finished);
            break;
        default:
            // Either it had ended before the cancel came, or it never reports its end.
            EXPECT_NE(requests[i]->cancelled(), requests[i]->succeeded());
            EXPECT_EQ(owners[i]->finished, requests[i]->succeeded()) << owners[i]->trace;
        }
    }
}

TEST_F(NetThreadsRaceTest, PictureCachesComeAndGoWhileTheirWorkerReadsAndWrites)
{
    constexpr int kPictures = 8;
    servePictures(kPictures);
    struct Got {
        bool done = false;
        WebPictureRef picture;
    };
    auto loadAll = [&](WebImageCache& cache, std::vector<std::shared_ptr<Got>>& got) {
        for (int i = 0; i < kPictures; ++i) {
            // Two tickets for each address, one cancelled at once: they share one fetch.
            auto kept = std::make_shared<Got>();
            got.push_back(kept);
            cache.load(url(picturePath(i)), [kept](const WebPictureRef& p) {
                kept->done = true;
                kept->picture = p;
            });
            cache.cancel(cache.load(url(picturePath(i)), [](const WebPictureRef&) { ADD_FAILURE() << "cancelled"; }));
        }
    };
    auto allDone = [](const std::vector<std::shared_ptr<Got>>& got) {
        for (const auto& g : got)
            if (!g->done) return false;
        return true;
    };

    // Fetched and stored by the worker.
    std::vector<std::shared_ptr<Got>> fetched;
    loadAll(freshCache(), fetched);
    ASSERT_TRUE(pumpUntil([&] { return allDone(fetched); }));

    // A cache dropped while its worker is reading the files back: its late results find nothing.
    std::vector<std::shared_ptr<Got>> dropped;
    loadAll(freshCache(), dropped);
    cache_.reset();
    pumpFor(100);

    // Another reads them all from disk, with prefetches crossing the loads.
    std::vector<std::shared_ptr<Got>> read;
    WebImageCache& cache = freshCache();
    for (int i = kPictures - 1; i >= 0; --i) cache.prefetch(url(picturePath(i)));
    loadAll(cache, read);
    ASSERT_TRUE(pumpUntil([&] { return allDone(read); }));
    for (int i = 0; i < kPictures; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(fetched[i]->picture);
        ASSERT_TRUE(read[i]->picture);
        EXPECT_EQ(read[i]->picture->width, 10 + i);
        EXPECT_EQ(read[i]->picture->byteSize, fetched[i]->picture->byteSize);
    }
    EXPECT_EQ(http().requestsTo(picturePath(0)).size(), 1u) << "the later caches read the disk";
}
