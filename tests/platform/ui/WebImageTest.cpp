/*
 * Tests binding web pictures to image views and buttons through setImageWithURL,
 * setBackgroundImageWithURL, cancelImageLoad and prefetchImageURLs. Each test gets its own
 * WebImageCache over a scratch folder and a simulated HTTP server. Each test scripts replies with
 * http().script, binds a view, and pumps the run loop until the view shows the expected name. A
 * picture from the web is named by its address and a placeholder by its bundle name. Failure cases
 * check that the placeholder stays and no file is kept under the cache's path. Cases over hostile
 * kept files check refetching and peak memory.
 */
#include "platform/net/SimHttpFixture.h"
#include "support/HostileCacheEntries.h"
#include "support/PeakMemory.h"
#include "support/ScanScriptJpeg.h"
#include "support/TinyPng.h"

#include "platform/base/FileIo.h"
#include "platform/net/WebImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebImage.h"

#include <filesystem>

using namespace platform;
using schoolsim::SimReply;
using schoolsim::SimScript;

class WebImageTest : public SimHttpTest {
protected:
    void SetUp() override
    {
        SimHttpTest::SetUp();
        // The process id and test name make the folder distinct per test and per run.
        folder_ = std::filesystem::temp_directory_path() /
                  ("web-image-views-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that stopped early may have left the folder; clearing it keeps earlier files from
        // being served.
        std::filesystem::remove_all(folder_);
        cache_ = std::make_unique<WebImageCache>(folder_.string());
        view_ = make<ImageView>(Rect{0, 0, 40, 40});
    }
    void TearDown() override
    {
        // The cache is dropped first so nothing still holds it when its folder is removed.
        cache_.reset();
        std::filesystem::remove_all(folder_);
        SimHttpTest::TearDown();
    }

    std::string servePicture(const std::string& path, uint32_t width, uint32_t height)
    {
        // always() serves the same PNG to every request for the path, so later fetches in a test
        // are answered too.
        http().script(path, SimScript::replyWith(SimReply::text(tinyPng(width, height), "image/png")).always());
        return url(path);
    }

    // Waits until the cache has settled the address. Loads of one address share one fetch and
    // complete in the order they were asked, so every view bound before has been served too.
    void waitForSettled(const std::string& address)
    {
        bool done = false;
        cache_->load(address, [&](const WebPictureRef&) { done = true; });
        ASSERT_TRUE(pumpUntil([&] { return done; })) << address;
    }

    // A view without an image reads as "(none)", a name no test waits for.
    static std::string shownName(const ImageView& view) { return view.image() ? view.image()->name() : "(none)"; }

    std::filesystem::path folder_;
    std::unique_ptr<WebImageCache> cache_;
    std::shared_ptr<ImageView> view_;
};

TEST_F(WebImageTest, PlaceholderShowsUntilThePictureArrives)
{
    std::string address = servePicture("files/avatar.png", 3, 2);
    setImageWithURL(*view_, address, "avatar_default", cache_.get());
    EXPECT_EQ(shownName(*view_), "avatar_default");

    ASSERT_TRUE(pumpUntil([&] { return shownName(*view_) == address; })) << shownName(*view_);
    EXPECT_EQ(view_->image()->size(), (Size{3, 2}));
    EXPECT_TRUE(view_->image()->exists());
    // The shown picture is backed by the cache's file for that address.
    EXPECT_EQ(view_->image()->path(), cache_->pathForUrl(address));
}

TEST_F(WebImageTest, WithoutPlaceholderTheViewIsClearedUntilThePictureArrives)
{
    std::string address = servePicture("files/logo.png", 4, 4);
    view_->setImageNamed("old_picture");
    // An empty placeholder clears the old picture at once.
    setImageWithURL(*view_, address, {}, cache_.get());
    EXPECT_EQ(view_->image(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shownName(*view_) == address; }));
}

TEST_F(WebImageTest, FailedLoadKeepsThePlaceholder)
{
    struct Case {
        const char* what;
        SimScript script;
    };
    std::vector<Case> cases{
        {"not found", SimScript::replyWith(SimReply::text("<html>missing</html>", "text/html", 404))},
        {"not a picture", SimScript::replyWith(SimReply::text("<html>login</html>", "text/html"))},
        {"dropped", SimScript::drop()},
        // 1.6 GB once decoded, in a few hundred kilobytes.
        {"20,000 x 20,000 pixels", SimScript::replyWith(SimReply::text(blackPng(20000, 20000), "image/png"))},
        // Minutes of decoding in a few megabytes.
        {"100,000 scans", SimScript::replyWith(SimReply::text(
                              withLastScanRepeated(progressiveGreyJpeg(16, 16), 100000), "image/jpeg"))},
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh path per case keeps an earlier case's settled result from answering a later one.
        std::string path = "files/broken" + std::to_string(n++) + ".png";
        http().script(path, c.script.always());
        setImageWithURL(*view_, url(path), "avatar_default", cache_.get());
        // The view's name never changes on failure, so the wait is on the cache settling instead.
        waitForSettled(url(path));
        EXPECT_EQ(shownName(*view_), "avatar_default");
        // A failed or refused reply leaves nothing under the address's cache path.
        EXPECT_FALSE(std::filesystem::exists(cache_->pathForUrl(url(path))));
    }
}

// Its header is a picture's, the rest is not: kept on disk, never shown.
TEST_F(WebImageTest, PictureThatDoesNotDecodeKeepsThePlaceholder)
{
    // The first 40 bytes of a real PNG followed by 200 'x' bytes read as a picture's header but do
    // not decode.
    const std::string damaged = tinyPng(8, 8).substr(0, 40) + std::string(200, 'x');
    http().script("files/damaged.png", SimScript::replyWith(SimReply::text(damaged, "image/png")).always());
    setImageWithURL(*view_, url("files/damaged.png"), "avatar_default", cache_.get());
    waitForSettled(url("files/damaged.png"));
    // A second, good picture shows that the cache has moved on, since the damaged one never
    // changes what view_ shows.
    std::string other = servePicture("files/after.png", 2, 2);
    auto second = make<ImageView>(Rect{0, 0, 20, 20});
    setImageWithURL(*second, other, "avatar_default", cache_.get());
    ASSERT_TRUE(pumpUntil([&] { return shownName(*second) == other; }));
    EXPECT_EQ(shownName(*view_), "avatar_default");
}

TEST_F(WebImageTest, ReusedViewNeverShowsTheLatePictureOfItsEarlierAddress)
{
    // stallFirst holds the first request until releaseStalls, so the slow picture can be made to
    // arrive late.
    http().script("files/slow.png",
                  SimScript::replyWith(SimReply::text(tinyPng(8, 8), "image/png")).stallFirst().always());
    std::string fast = servePicture("files/fast.png", 2, 2);
    setImageWithURL(*view_, url("files/slow.png"), "avatar_default", cache_.get());
    // Waiting for the stall makes sure the slow fetch is under way before the view is bound again.
    ASSERT_TRUE(pumpUntil([&] { return http().stalledCount() == 1; }));

    // The cell is reused for another row before the first picture came.
    setImageWithURL(*view_, fast, "avatar_default", cache_.get());
    ASSERT_TRUE(pumpUntil([&] { return shownName(*view_) == fast; }));

    http().releaseStalls();
    waitForSettled(url("files/slow.png"));
    EXPECT_EQ(shownName(*view_), fast);
    // Rebinding does not cancel the fetch; the picture still lands in the cache.
    EXPECT_NE(cache_->cachedPicture(url("files/slow.png")), nullptr);   // fetched all the same
}

TEST_F(WebImageTest, UnboundViewKeepsWhatItShows)
{
    std::string address = servePicture("files/avatar.png", 3, 3);
    setImageWithURL(*view_, address, "avatar_default", cache_.get());
    // Unbinding before the reply means the arriving picture is not applied to the view.
    cancelImageLoad(*view_);
    waitForSettled(address);
    EXPECT_EQ(shownName(*view_), "avatar_default");
}

TEST_F(WebImageTest, ViewGoneBeforeItsPictureIsLeftAlone)
{
    std::string address = servePicture("files/avatar.png", 3, 3);
    setImageWithURL(*view_, address, "avatar_default", cache_.get());
    std::weak_ptr<ImageView> gone = view_;
    view_.reset();
    // The binding holds the view only weakly.
    EXPECT_TRUE(gone.expired());   // the binding does not keep the view alive
    waitForSettled(address);
    // The fetch finishes and is cached even though no view is left to take it.
    EXPECT_NE(cache_->cachedPicture(address), nullptr);
}

TEST_F(WebImageTest, PictureInMemoryShowsAtOnceWithoutAnotherRequest)
{
    std::string address = servePicture("files/avatar.png", 5, 5);
    setImageWithURL(*view_, address, "avatar_default", cache_.get());
    ASSERT_TRUE(pumpUntil([&] { return shownName(*view_) == address; }));

    auto other = make<ImageView>();
    setImageWithURL(*other, address, "avatar_default", cache_.get());
    // With the picture already in memory, binding shows it before any pumping.
    EXPECT_EQ(shownName(*other), address);
    // The second binding makes no request of its own.
    EXPECT_EQ(http().requestsTo("files/avatar.png").size(), 1u);
}

TEST_F(WebImageTest, PrefetchedPicturesShowAtOnce)
{
    std::vector<std::string> addresses{servePicture("files/a.png", 1, 1), servePicture("files/b.png", 2, 1)};
    prefetchImageURLs(addresses, cache_.get());
    ASSERT_TRUE(pumpUntil([&] {
        return cache_->cachedPicture(addresses[0]) && cache_->cachedPicture(addresses[1]);
    }));
    for (const auto& address : addresses) {
        setImageWithURL(*view_, address, "avatar_default", cache_.get());
        EXPECT_EQ(shownName(*view_), address);
    }
    // One request per address from the prefetch; the bindings after it add none.
    EXPECT_EQ(http().requestCount(), 2u);
}

TEST_F(WebImageTest, ButtonBackgroundFollowsItsAddressPerState)
{
    std::string normal = servePicture("files/cover.png", 6, 3);
    std::string pressed = servePicture("files/cover-down.png", 6, 3);
    auto button = make<Button>(Rect{0, 0, 60, 30});
    setBackgroundImageWithURL(*button, normal, "cover_default", StateNormal, cache_.get());
    // The highlighted state has no placeholder, so it stays empty until its picture arrives.
    setBackgroundImageWithURL(*button, pressed, {}, StateHighlighted, cache_.get());
    EXPECT_EQ(button->backgroundImage(StateNormal)->name(), "cover_default");
    ASSERT_TRUE(pumpUntil([&] {
        auto n = button->backgroundImage(StateNormal);
        auto h = button->backgroundImage(StateHighlighted);
        return n && n->name() == normal && h && h->name() == pressed;
    }));
    EXPECT_EQ(button->backgroundImage(StateNormal)->size(), (Size{6, 3}));
}

// What a damaged data folder holds where a picture is kept is no picture: it is dropped, the
// picture fetched again and shown, and nothing of it is read whole or waited on for good.
TEST_F(WebImageTest, AKeptPictureThatIsNoPictureIsFetchedAgainAndShown)
{
    const std::string address = servePicture("files/chat-picture.png", 3, 2);
    const std::string kept = cache_->pathForUrl(address);
    size_t asked = 0;
    for (const HostileCacheEntry& entry : hostileCacheEntries()) {
        SCOPED_TRACE(entry.what);
        // Memory is cleared so the next load must read the kept file and meet the hostile entry.
        cache_->clearMemory();
        // entry.make writes the hostile content at the picture's cache path.
        ASSERT_TRUE(entry.make(kept));
        const long peakBefore = peakMemoryBytes();
        auto view = make<ImageView>(Rect{0, 0, 40, 40});
        setImageWithURL(*view, address, "avatar_default", cache_.get());
        ASSERT_TRUE(pumpUntil([&] { return shownName(*view) == address; })) << shownName(*view);
        EXPECT_EQ(view->image()->size(), (Size{3, 2}));
        // Each hostile entry costs exactly one new request: the picture is fetched again rather
        // than served from the bad file.
        EXPECT_EQ(http().requestsTo("files/chat-picture.png").size(), ++asked);
        // The kept file now holds the fresh PNG; reading stops at 1 << 20 = 1,048,576 bytes.
        EXPECT_EQ(FileIo::readAtMost(kept, 1 << 20), tinyPng(3, 2));
        // The peak check runs only where memory bounds are checked.
        if (kMemoryBoundsChecked) {
            EXPECT_LE(peakMemoryBytes() - peakBefore, kHostileEntryPeakBytes);
        }
    }
}
