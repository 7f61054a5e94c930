/*
 * Tests WebImageCache against the HTTP simulator, giving each test its own folder under the temp
 * directory, cleared in SetUp and removed in TearDown. load registers a completion that writes
 * into a shared Result, pumpUntil spins real I/O until it is done, and the simulator's request log
 * counts how many fetches reached the server. Scripts that stall the first request hold a fetch
 * open while a test issues more loads, cancels, or destroys the cache. TearDown destroys the cache
 * before removing its folder and stopping the simulator.
 */
#include "SimHttpFixture.h"

#include "platform/net/WebImageCache.h"

#include <filesystem>
#include <csignal>
#include <fstream>
#include <sys/resource.h>

using platform::WebImageCache;
using platform::WebPictureRef;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

std::string pictureBytes(uint32_t width, uint32_t height)
{
    // Only the size in the header matters to the cache; the body is filler.
    return pngHeadedBytes(width, height, " and the rest of the picture");
}

// Shared between the test and the completion lambda, so it stays valid however late the completion
// runs.
struct Result {
    bool done = false;
    WebPictureRef picture;
};

}  // namespace

class WebImageCacheTest : public SimHttpTest {
protected:
    void SetUp() override
    {
        SimHttpTest::SetUp();
        // Naming by process id and test name keeps concurrent runs and separate tests from sharing
        // files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("web-images-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything a previous run left, so every cache starts with an empty folder.
        std::filesystem::remove_all(folder_);
        cache_ = std::make_unique<WebImageCache>(folder_.string());
    }
    void TearDown() override
    {
        cache_.reset();
        std::filesystem::remove_all(folder_);
        SimHttpTest::TearDown();
    }

    void serve(const std::string& path, const std::string& bytes, const std::string& type = "image/png")
    {
        // always() gives every request to this path the same reply.
        http().script(path, SimScript::replyWith(SimReply::text(bytes, type)).always());
    }

    std::shared_ptr<Result> load(const std::string& address, WebImageCache::Ticket* ticket = nullptr)
    {
        auto result = std::make_shared<Result>();
        // The lambda copies the shared_ptr, so it never refers to a local of this function.
        auto issued = cache_->load(address, [result](const WebPictureRef& picture) {
            result->done = true;
            result->picture = picture;
        });
        // The ticket is written out only when asked for; it is what cancel takes.
        if (ticket) *ticket = issued;
        return result;
    }

    std::shared_ptr<Result> loadAndWait(const std::string& address)
    {
        auto result = load(address);
        // EXPECT rather than ASSERT, so the caller still gets the Result; an unfinished one just
        // has done false.
        EXPECT_TRUE(pumpUntil([&] { return result->done; })) << address;
        return result;
    }

    std::filesystem::path folder_;
    std::unique_ptr<WebImageCache> cache_;
};

TEST_F(WebImageCacheTest, FetchesOnceThenServesFromMemoryAndDisk)
{
    std::string bytes = pictureBytes(120, 90);
    serve("files/avatar.png", bytes);
    const std::string address = url("files/avatar.png");

    auto first = loadAndWait(address);
    ASSERT_TRUE(first->picture);
    EXPECT_EQ(first->picture->format, "png");
    EXPECT_EQ(first->picture->width, 120);
    EXPECT_EQ(first->picture->height, 90);
    // rfind(prefix, 0) == 0 checks that the stored file's path starts with the cache folder.
    EXPECT_EQ(first->picture->filePath.rfind(folder_.string(), 0), 0u);
    std::ifstream stored(first->picture->filePath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), bytes);

    auto fromMemory = load(address);
    // Even a memory hit completes later, on the run loop, never inside load.
    EXPECT_FALSE(fromMemory->done) << "completions never run inside load";
    ASSERT_TRUE(pumpUntil([&] { return fromMemory->done; }));
    EXPECT_EQ(fromMemory->picture, first->picture);

    // A second cache on the same folder starts with empty memory but finds the stored file; the
    // single request below shows no refetch.
    cache_ = std::make_unique<WebImageCache>(folder_.string());   // a new run: memory is empty
    EXPECT_FALSE(cache_->cachedPicture(address));
    auto fromDisk = loadAndWait(address);
    ASSERT_TRUE(fromDisk->picture);
    EXPECT_EQ(fromDisk->picture->width, 120);
    EXPECT_EQ(http().requestsTo("files/avatar.png").size(), 1u);
}

TEST_F(WebImageCacheTest, LoadsOfOneAddressShareOneFetch)
{
    // stallFirst holds the first request, so both loads and the prefetch are made while it is
    // still in flight.
    http().script("files/p.png", SimScript::replyWith(SimReply::text(pictureBytes(4, 4), "image/png")).stallFirst());
    const std::string address = url("files/p.png");
    auto a = load(address);
    auto b = load(address);
    cache_->prefetch(address);
    ASSERT_TRUE(pumpUntil([&] { return http().stalledCount() == 1; }));
    http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return a->done && b->done; }));
    EXPECT_TRUE(a->picture && b->picture);
    EXPECT_EQ(http().requestsTo("files/p.png").size(), 1u);
}

TEST_F(WebImageCacheTest, WhatIsNotAPictureIsNeitherShownNorKept)
{
    serve("files/error.png", "<html>502 Bad Gateway</html>", "text/html");
    // Picture bytes with status 500: the status alone must reject it.
    http().script("files/gone.png", SimScript::replyWith(SimReply::text(pictureBytes(2, 2), "image/png", 500)).always());
    for (std::string address : {url("files/error.png"), url("files/gone.png"), std::string("file:///etc/hostname")}) {
        SCOPED_TRACE(address);
        auto result = loadAndWait(address);
        EXPECT_FALSE(result->picture);
        EXPECT_FALSE(std::filesystem::exists(cache_->pathForUrl(address)));
    }
    EXPECT_EQ(http().requestCount(), 2u);

    // A later load tries again rather than remembering the failure.
    serve("files/error.png", pictureBytes(8, 8));
    // The new script replaces the error reply, and a fresh load fetches it because no failure was
    // remembered.
    EXPECT_TRUE(loadAndWait(url("files/error.png"))->picture);
}

TEST_F(WebImageCacheTest, CancelledTicketIsNeverCompletedButTheCacheIsFilled)
{
    serve("files/q.png", pictureBytes(10, 20));
    const std::string address = url("files/q.png");
    WebImageCache::Ticket ticket = 0;
    auto cancelled = load(address, &ticket);
    // Cancelled before any pump, while the fetch is in flight; the fetch still fills the cache.
    cache_->cancel(ticket);
    ASSERT_TRUE(pumpUntil([&] { return cache_->cachedPicture(address) != nullptr; }));
    // Gives a cancelled completion 100 ms of real I/O in which it would have run if it were going
    // to.
    pumpFor(100);
    EXPECT_FALSE(cancelled->done);
}

// What a script's picture waits for: loads whose completion has not run.
TEST_F(WebImageCacheTest, LoadsAreWaitingUntilTheirCompletionRunsOrTheyAreCancelled)
{
    http().script("files/w.png", SimScript::replyWith(SimReply::text(pictureBytes(4, 4), "image/png")).stallFirst());
    const std::string address = url("files/w.png");
    EXPECT_EQ(cache_->waitingLoads(), 0u);
    cache_->prefetch(address);
    EXPECT_EQ(cache_->waitingLoads(), 0u) << "a prefetch is no one's wait";
    WebImageCache::Ticket dropped = 0;
    auto kept = load(address);
    // This load's Result is discarded; only its ticket is kept, for cancel.
    load(address, &dropped);
    // Counts the two loads and not the prefetch.
    EXPECT_EQ(cache_->waitingLoads(), 2u);
    cache_->cancel(dropped);
    // Cancelling lowers the count at once, before any I/O.
    EXPECT_EQ(cache_->waitingLoads(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return http().stalledCount() == 1; }));
    http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return kept->done; }));
    // The count falls to 0 once kept's completion has run.
    EXPECT_EQ(cache_->waitingLoads(), 0u);
}

TEST_F(WebImageCacheTest, PrefetchFillsTheCacheAhead)
{
    serve("files/next.png", pictureBytes(30, 40));
    cache_->prefetch(url("files/next.png"));
    ASSERT_TRUE(pumpUntil([&] { return cache_->cachedPicture(url("files/next.png")) != nullptr; }));
    loadAndWait(url("files/next.png"));
    EXPECT_EQ(http().requestCount(), 1u);
}

TEST_F(WebImageCacheTest, FilesAreNamedByHashNotByAddress)
{
    // Dot segments and a query in the address must not lead the file out of the folder.
    std::string address = url("files/../../etc/passwd?x=/../y");
    std::string path = cache_->pathForUrl(address);
    EXPECT_EQ(std::filesystem::path(path).parent_path(), folder_);
    // The filename has 32 characters whatever the address, and it sits directly in the folder.
    EXPECT_EQ(std::filesystem::path(path).filename().string().size(), 32u);
}

// Private like the rest of the data folder, also a folder an earlier version left open.
TEST_F(WebImageCacheTest, TheFolderIsTheUsersAlone)
{
    auto mode = [](const std::filesystem::path& folder) {
        return std::filesystem::status(folder).permissions() & std::filesystem::perms::all;
    };
    // A fresh cache creates its folder owner-only (0700).
    EXPECT_EQ(mode(folder_), std::filesystem::perms::owner_all);
    cache_.reset();
    // Opening the folder to group and others (0755) and then building a cache on it restores
    // owner-only access.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                              std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                              std::filesystem::perms::others_exec);
    cache_ = std::make_unique<WebImageCache>(folder_.string());
    EXPECT_EQ(mode(folder_), std::filesystem::perms::owner_all);
}

TEST_F(WebImageCacheTest, CacheDestroyedWhileFetchingCallsNobody)
{
    http().script("files/slow.png", SimScript::replyWith(SimReply::text(pictureBytes(4, 4), "image/png")).stallFirst());
    auto result = load(url("files/slow.png"));
    ASSERT_TRUE(pumpUntil([&] { return http().stalledCount() == 1; }));
    // The cache is destroyed before the stalled reply is released; 200 ms of real I/O then shows
    // the completion never runs.
    cache_.reset();
    http().releaseStalls();
    pumpFor(200);
    EXPECT_FALSE(result->done);
}

// Files may grow only to a few bytes while it lives (the disk fills up mid-write).
class FileSizeLimit {
public:
    // Lowers only the soft file-size limit; ignoring SIGXFSZ makes a write past the limit fail
    // instead of killing the test process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedAction_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limit and the previous signal action, so later tests write normally.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedAction_);
    }

private:
    rlimit saved_{};
    void (*savedAction_)(int) = SIG_DFL;
};

TEST_F(WebImageCacheTest, APictureNotWrittenWholeIsNeitherShownNorKept)
{
    const std::string bytes = pictureBytes(64, 64);
    serve("files/big.png", bytes);
    const std::string address = url("files/big.png");
    std::shared_ptr<Result> result;
    {
        // Half the picture's size, so storing it fails partway through.
        FileSizeLimit limit(bytes.size() / 2);
        result = loadAndWait(address);
    }
    EXPECT_FALSE(result->picture);
    // A partial write gives no picture and leaves no file at the address's path.
    EXPECT_FALSE(std::filesystem::exists(cache_->pathForUrl(address)));
}

// A page of many large pictures fills the folder no further than its bytes: the pictures
// stored longest ago go, from disk and from memory, and one of them asked for again is
// fetched again.
TEST_F(WebImageCacheTest, TheFolderKeepsWithinItsBytesRemovingThePicturesStoredLongestAgo)
{
    // A 1 MiB bound with pictures of 100 KiB plus the 29-byte header: 1048576 / 102429 lets about
    // ten fit, so 30 loads must evict.
    constexpr size_t kBound = 1024 * 1024;
    cache_ = std::make_unique<WebImageCache>(folder_.string(), WebImageCache::kMemoryEntries, kBound);
    const std::string bytes = pngHeadedBytes(64, 64, std::string(100 * 1024, 'x'));
    auto folderBytes = [&] {
        size_t total = 0;
        // Sums the sizes of the files directly in the folder.
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) total += entry.file_size();
        return total;
    };
    std::vector<std::string> addresses;
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const std::string path = "files/page-" + std::to_string(i) + ".png";
        serve(path, bytes);
        addresses.push_back(url(path));
        auto loaded = loadAndWait(addresses.back());
        ASSERT_TRUE(loaded->picture);
        EXPECT_TRUE(std::filesystem::exists(loaded->picture->filePath));
        // The bound holds after every single load, not only at the end.
        EXPECT_LE(folderBytes(), kBound);
    }
    // page-0, stored first, is gone from disk and from memory, while the newest picture stays.
    EXPECT_FALSE(std::filesystem::exists(cache_->pathForUrl(addresses.front())));
    EXPECT_FALSE(cache_->cachedPicture(addresses.front()));
    EXPECT_TRUE(cache_->cachedPicture(addresses.back()));
    auto again = loadAndWait(addresses.front());
    ASSERT_TRUE(again->picture);
    // Two requests for page-0: the first fetch and the refetch after eviction.
    EXPECT_EQ(http().requestsTo("files/page-0.png").size(), 2u);
}
