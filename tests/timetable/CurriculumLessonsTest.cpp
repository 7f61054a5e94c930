/*
 * Checks the lesson popups of CurriculumBoard. It covers a lesson's video and file lists,
 * downloading a file into KeyFileCache with its log and count notice, and one download at a time.
 * It also covers popups stacked over each other, and cached files that are damaged or are not
 * files at all. Finally it checks PDF previews, handing other files to UrlOpener, and opening
 * playback once a menu request is answered. openLesson builds the page with one course open on six
 * lessons. showList scripts the list reply and taps the lesson's button. download waits for the
 * file request and for QelModelLocator's downloading flag to clear. FakeOpener records paths
 * instead of launching them, and TearDown takes it out of UrlOpener.
 */
#include "timetable/CurriculumTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/DownloadPopupCell.h"
#include "core/DownloadPopupView.h"
#include "core/PreviewDataSource.h"
#include "core/QelModelLocator.h"
#include "platform/base/FileIo.h"
#include "platform/base/KeyFileCache.h"
#include "platform/net/TransferLimits.h"
#include "platform/base/NoticeCenter.h"
#include "platform/base/UrlOpener.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PdfPageView.h"
#include "platform/ui/PreviewController.h"
#include "platform/gfx/RecordingPainter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SignalButton.h"
#include "platform/ui/ViewQuery.h"
#include "support/HostileCacheEntries.h"
#include "support/OnePagePdf.h"
#include "support/PeakMemory.h"
#include "platform/render/ViewRenderer.h"
#include "views/PlaybackController/RoPlaybackCourseViewController.h"

using namespace platform;
using namespace curriculum_test;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

// Records every path handed to it and reports success, so nothing outside the test is launched.
class FakeOpener : public UrlOpener {
public:
    std::vector<std::string> opened;

protected:
    bool launch(const std::string& path) override
    {
        opened.push_back(path);
        return true;
    }
};

class CurriculumLessonsTest : public CurriculumHarness {
protected:
    void TearDown() override
    {
        // The shared opener is cleared before the harness tears down, so no later test sees this
        // test's FakeOpener.
        UrlOpener::setShared(nullptr);
        CurriculumHarness::TearDown();
    }

    // The page with one course open on six lessons; the last (id 41 of course 31) lies below
    // the popups, whose lists it asks for.
    void openLesson(const std::string& downloadType = "pdf")
    {
        start();
        // Set before the page opens; it decides which of a row's two addresses a file row fetches.
        LoginStore::setDownloadType(downloadType);
        openOwnPage(Value::array({course(31, "高等数学")}));
        Value lessons = Value::array();
        // Lessons 36 to 41; the list requests below expect courseSchedId 41, the last.
        for (int id = 36; id <= 41; ++id) lessons.append(courseLesson(id, 31));
        openCourse(0, lessons);
    }
    // Presses "视频" or "课件" with the list the server answers with; the popup shown, if any.
    DownloadPopupView* showList(bool video, const Value& body)
    {
        const char* path = video ? kVideosPath : kFilesPath;
        // Counted first, so the wait is for exactly the one request this tap sends.
        size_t before = requestsTo(path).size();
        reply(path, body);
        tap(*lessonButton(video ? CurriculumBoard::PLAY() : CurriculumBoard::DOWNLOAD()));
        EXPECT_TRUE(waitForRequestsTo(path, before + 1));
        Window::layoutAll();
        // Null when the reply had no data and no popup opened.
        return topPopup();
    }
    DownloadPopupView* topPopup() const
    {
        // Of the page's subviews, the last popup is the one on top.
        DownloadPopupView* top = nullptr;
        for (const auto& v : page().view()->subviews())
            if (auto* p = dynamic_cast<DownloadPopupView*>(v.get())) top = p;
        return top;
    }
    DownloadPopupCell* popupRow(DownloadPopupView& popup, int index) const
    {
        // Lays out first so the row's cell exists and reflects the current download type and
        // cache.
        Window::layoutAll();
        return dynamic_cast<DownloadPopupCell*>(popup.myTableView()->cellForRow({0, index}));
    }
    void tapPopupRow(DownloadPopupView& popup, int index)
    {
        DownloadPopupCell* cell = popupRow(popup, index);
        ASSERT_NE(cell, nullptr);
        tap(*cell);
    }
    void tapClose(DownloadPopupView& popup)
    {
        SignalButton* close = nullptr;
        // The close button is found by its signal name; with several matches, the last one wins.
        for (const auto& v : popup.subviews())
            if (auto* b = dynamic_cast<SignalButton*>(v.get()); b && b->signal().ends_with(".CLOSE")) close = b;
        ASSERT_NE(close, nullptr);
        tap(*close);   // may remove the popup
    }
    std::string state(DownloadPopupView& popup, int index) const
    {
        DownloadPopupCell* cell = popupRow(popup, index);
        // "none" when the row has no cell, so a check fails instead of crashing.
        if (!cell) return "none";
        // "icon" when the status label is hidden, otherwise its text, such as the downloaded or
        // downloading mark.
        return cell->status()->isHidden() ? "icon" : cell->status()->text();
    }

    // Addresses on the simulator under dl/, the same paths serve() answers.
    std::string fileUrl(const std::string& name) const { return const_cast<CurriculumLessonsTest*>(this)->schoolUrl() + "dl/" + name; }
    Value file(const std::string& name, const std::string& pdf, const std::string& other, long long resId = 5)
    {
        // playUrl carries the PDF and resUrl the other file; which one is fetched follows the
        // download type.
        return Value::dict({{"name", name}, {"resExtName", "ppt"}, {"playUrl", fileUrl(pdf)},
                            {"resUrl", fileUrl(other)}, {"resId", resId}, {"courseSchedId", 41}});
    }
    // A video row whose playback addresses the simulator holds back: the playback screen stays
    // on its spinner, as long as the test looks at it.
    Value video()
    {
        // Every playback-address request stays held, so a playback screen opened by a test stays
        // on its spinner.
        sim().http().script("master/app/playback/get_playback_urls.action", SimScript::stalled().always());
        return Value::dict({{"name", "录像"}, {"resExtName", "mp4"}, {"uuid", "rec-9"}, {"masterUrl", masterUrl()},
                            {"veUrl", schoolUrl() + "ve/"}, {"courseId", 31}, {"courseSchedId", 41}});
    }
    std::string masterUrl() { return schoolUrl() + "master/"; }
    void serve(const std::string& name, const std::string& bytes)
    {
        // always() answers every request to the path, so the same file can be fetched again.
        sim().http().script("dl/" + name, SimScript::replyWith(SimReply::text(bytes, "application/octet-stream")).always());
    }
    // A flag held by the shared model locator, not by one popup.
    bool downloading() const { return QelModelLocator::shareModelLocator().isDownloading(); }
    // Downloads row `index` and waits for its outcome.
    void download(DownloadPopupView& popup, int index, const std::string& path)
    {
        size_t before = requestsTo(path).size();
        tapPopupRow(popup, index);
        ASSERT_TRUE(waitForRequestsTo(path, before + 1));
        // The flag clears only once the download has finished, failed or been given up.
        ASSERT_TRUE(pumpUntil([&] { return !downloading(); }));
        Window::layoutAll();
    }
    // Presentations stand over the whole window, on the root.
    PreviewController* preview() const { return dynamic_cast<PreviewController*>(visibleScreen()); }
    // Taps a downloaded row; its preview once it has opened the file, null when none shows.
    PreviewController* previewOfRow(DownloadPopupView& popup, int index)
    {
        tapPopupRow(popup, index);
        advance(PreviewController::kPresentDuration);
        // Null when no preview is shown or it does not open while pumping.
        if (!preview() || !pumpUntil([&] { return preview()->isOpened(); })) return nullptr;
        return preview();
    }
    RoPlaybackCourseViewController* playback() const
    {
        return dynamic_cast<RoPlaybackCourseViewController*>(visibleScreen());
    }
};

TEST_F(CurriculumLessonsTest, TheListsAreAskedForTheLesson)
{
    struct Case {
        bool video;
        const char* path;
        const char* noData;
        const char* title;
    };
    openLesson();
    // With a STATUS 2 reply, each list opens no popup and shows its own no-data tip.
    for (const Case& c : {Case{true, kVideosPath, "此讲暂时没有Lumenware", "播放课件"},
                          Case{false, kFilesPath, "此讲暂时没有课件可供下载", "下载讲义"}}) {
        EXPECT_EQ(showList(c.video, Value::dict({{"STATUS", 2}})), nullptr);
        EXPECT_EQ(tipText(), c.noData);
        auto sent = requestsTo(c.path).back();
        // The user id first, then the lesson named by course 31 and lesson 41.
        EXPECT_EQ(sent.fieldNames(), (std::vector<std::string>{"id", "courseId", "courseSchedId"}));
        EXPECT_EQ(sent.field("courseId"), "31");
        EXPECT_EQ(sent.field("courseSchedId"), "41");
        // Lets the tip go before the second press.
        advance(3);

        DownloadPopupView* popup = showList(c.video, ok(Value::array({c.video ? video() : file("Ch1", "a.pdf", "a.ppt")})));
        ASSERT_NE(popup, nullptr);
        // Full width, and 64 shorter than the page's view.
        EXPECT_EQ(popup->frame(), (Rect{0, 0, 320, page().view()->height() - 64}));
        EXPECT_TRUE(popup->isCurriculum());
        EXPECT_NE(ViewQuery::findText(*popup, c.title), nullptr);
        tapClose(*popup);
        // Closing takes the popup off the page.
        EXPECT_EQ(topPopup(), nullptr);
    }
}

TEST_F(CurriculumLessonsTest, AFileRowFollowsTheDownloadType)
{
    struct Case {
        const char* downloadType;
        const char* title;
        const char* fetched;
    };
    // pdf picks playUrl and a ".pdf" title; ppt picks resUrl and the row's own resExtName.
    for (const Case& c : {Case{"pdf", "Ch1.pdf", "dl/a.pdf"}, Case{"ppt", "Ch1.ppt", "dl/a.ppt"}}) {
        LoginStore::setDownloadType(c.downloadType);
        Value record = file("Ch1", "a.pdf", "a.ppt");
        EXPECT_EQ(DownloadPopupCell::rowTitle(record, false), c.title);
        // Passing true builds the title from resExtName whatever the download type.
        EXPECT_EQ(DownloadPopupCell::rowTitle(record, true), "Ch1.ppt");
        EXPECT_EQ(DownloadPopupCell::downloadAddress(record), schoolUrl() + c.fetched);
    }
    openLesson("ppt");
    serve("a.ppt", "PPT");
    DownloadPopupView* popup = showList(false, ok(Value::array({file("Ch1", "a.pdf", "a.ppt")})));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popupRow(*popup, 0)->title()->text(), "Ch1.ppt");
    // Not cached yet, so the row shows its icon.
    EXPECT_EQ(state(*popup, 0), "icon");
    download(*popup, 0, "dl/a.ppt");
    EXPECT_EQ(requestsTo("dl/a.ppt").back().method, "GET");
    EXPECT_EQ(state(*popup, 0), "已下载");
    // A file fetched as its own type is not the PDF.
    LoginStore::setDownloadType("pdf");
    popup->myTableView()->reloadData();
    // With type pdf the row looks for the PDF, which was never fetched, so the kept ppt does not
    // count.
    EXPECT_EQ(state(*popup, 0), "icon");
}

TEST_F(CurriculumLessonsTest, ADownloadIsStoredCountedAndOpens)
{
    openLesson();
    serve("a.pdf", "%PDF-one");
    // resId 77, so the log and the notice can be traced to this row.
    Value record = file("Ch1", "a.pdf", "a.ppt", 77);
    Value counted;
    // Keeps the notice's object to check which row was counted.
    NoticeCenter::shared().addObserver(this, "reloadCount", [&](const Notice& n) { counted = n.object; });
    DownloadPopupView* popup = showList(false, ok(Value::array({record})));
    ASSERT_NE(popup, nullptr);
    download(*popup, 0, "dl/a.pdf");
    EXPECT_EQ(state(*popup, 0), "已下载");
    // Cached under the row's cacheKey and read back within the download size limit, byte for byte.
    EXPECT_EQ(KeyFileCache::shared().get(DownloadPopupCell::cacheKey(record), platform::TransferLimits::kDownloadBytes), "%PDF-one");
    ASSERT_TRUE(waitForRequestsTo(kLogPath, 1));
    auto log = requestsTo(kLogPath).back();
    EXPECT_EQ(log.method, "GET");
    // The log is a GET carrying the session header, the user id and the row's resId.
    EXPECT_EQ(log.header("sessionId"), kSessionId);
    EXPECT_EQ(log.field("id"), kUserId);
    EXPECT_EQ(log.field("resId"), "77");
    ASSERT_TRUE(pumpUntil([&] { return !counted.isAbsent(); }));
    EXPECT_EQ(counted["resId"].toInt(), 77);
    // Removed because the handler captures this test's locals.
    NoticeCenter::shared().removeObserver(this);

    // A log that is not confirmed posts nothing.
    counted = Value();
    NoticeCenter::shared().addObserver(this, "reloadCount", [&](const Notice& n) { counted = n.object; });
    // A log answered with STATUS "1" is not confirmed.
    reply(kLogPath, Value::dict({{"STATUS", "1"}}));
    serve("b.pdf", "%PDF-two");
    popup = showList(false, ok(Value::array({file("Ch2", "b.pdf", "b.ppt")})));
    download(*popup, 0, "dl/b.pdf");
    ASSERT_TRUE(waitForRequestsTo(kLogPath, 2));
    pumpFor();
    // An unconfirmed log brings no count notice.
    EXPECT_TRUE(counted.isAbsent());
    NoticeCenter::shared().removeObserver(this);
}

TEST_F(CurriculumLessonsTest, AFailedDownloadLeavesNothingBehind)
{
    openLesson();
    Value record = file("Ch1", "a.pdf", "a.ppt");
    // One round with the connection dropped and one with a 404.
    for (bool drop : {true, false}) {
        if (drop)
            dropConnection("dl/a.pdf");
        else
            replyStatus("dl/a.pdf", 404);
        DownloadPopupView* popup = showList(false, ok(Value::array({record})));
        ASSERT_NE(popup, nullptr);
        tapPopupRow(*popup, 0);
        ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
        EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
        pressAlertButton("确定");
        // Both failures clear the download flag and leave nothing cached under the row's key.
        EXPECT_FALSE(downloading());
        EXPECT_FALSE(KeyFileCache::shared().has(DownloadPopupCell::cacheKey(record), platform::TransferLimits::kDownloadBytes));
        EXPECT_EQ(state(*popup, 0), "icon") << drop;
        // Scripts cleared so the next round sets up its own failure.
        sim().http().clearScripts();
        tapClose(*popup);
    }
    pumpFor();
    // A failed download is never logged.
    EXPECT_TRUE(requestsTo(kLogPath).empty());
}

TEST_F(CurriculumLessonsTest, OneDownloadAtATimeAndTheFilePopupWaitsForIt)
{
    openLesson();
    serve("b.pdf", "%PDF-b");
    DownloadPopupView* files = showList(false, ok(Value::array({file("Ch1", "a.pdf", "a.ppt"), file("Ch2", "b.pdf", "b.ppt")})));
    ASSERT_NE(files, nullptr);
    // Row 1 is fetched and cached first, so it can still open while row 0 downloads.
    download(*files, 1, "dl/b.pdf");
    sim().http().script("dl/a.pdf", SimScript::replyWith(SimReply::text("%PDF-a", "application/pdf")).stallFirst());
    tapPopupRow(*files, 0);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    EXPECT_TRUE(downloading());
    // The row being fetched shows its downloading text.
    EXPECT_EQ(state(*files, 0), "正在下载");
    // Another download is refused; a downloaded row still opens.
    tapPopupRow(*files, 0);
    // A second download while one runs shows the wait tip and sends nothing.
    EXPECT_EQ(tipText(), DownloadPopupView::kWaitTip);
    advance(3);
    tapClose(*files);
    // Closing the file popup during a download is refused with the same tip, and the popup stays.
    EXPECT_EQ(tipText(), DownloadPopupView::kWaitTip);
    EXPECT_EQ(topPopup(), files);
    advance(3);
    // The video popup above it closes whatever runs.
    DownloadPopupView* videos = showList(true, ok(Value::array({video()})));
    ASSERT_NE(videos, files);
    tapClose(*videos);
    // Closing it leaves the file popup on top again.
    EXPECT_EQ(topPopup(), files);
    // The cached row opens its preview despite the running download.
    tapPopupRow(*files, 1);
    advance(PreviewController::kPresentDuration);
    ASSERT_NE(preview(), nullptr);
    preview()->dismiss(false);

    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return !downloading(); }));
    // With the flag clear, the file popup closes.
    tapClose(*files);
    EXPECT_EQ(topPopup(), nullptr);
}

TEST_F(CurriculumLessonsTest, LeavingThePageMidDownloadClearsTheFlag)
{
    openLesson();
    sim().http().script("dl/a.pdf", SimScript::replyWith(SimReply::text("%PDF-a", "application/pdf")).stallFirst());
    DownloadPopupView* files = showList(false, ok(Value::array({file("Ch1", "a.pdf", "a.ppt")})));
    ASSERT_NE(files, nullptr);
    tapPopupRow(*files, 0);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    // A weak pointer shows the page is freed once both the test's and the stack's references are
    // gone.
    std::weak_ptr<CurriculumBoard> gone = page_;
    page_.reset();
    mainStack().pop(false);
    advance(BoardStack::kPushDuration);
    // The page is freed while its download is still held.
    ASSERT_TRUE(gone.expired());
    // Freeing it clears the shared flag, so a later page can download.
    EXPECT_FALSE(downloading());
}

TEST_F(CurriculumLessonsTest, FilesAreKeptByAddressAndTitle)
{
    openLesson();
    // Two files that open, told apart by their pages' width.
    const std::string one = onePagePdf(200, 100, "0 0 m"), two = onePagePdf(300, 100, "0 0 m");
    serve("one/Ch1.pdf", one);
    serve("two/Ch1.pdf", two);
    // Two rows with the same title and different addresses.
    DownloadPopupView* popup =
        showList(false, ok(Value::array({file("Ch1", "one/Ch1.pdf", "x.ppt"), file("Ch1", "two/Ch1.pdf", "y.ppt")})));
    ASSERT_NE(popup, nullptr);
    download(*popup, 0, "dl/one/Ch1.pdf");
    // Fetching row 0 does not mark row 1, so the cache key is not the title alone.
    EXPECT_EQ(state(*popup, 1), "icon");
    download(*popup, 1, "dl/two/Ch1.pdf");
    for (int i : {0, 1}) {
        tapPopupRow(*popup, i);
        advance(PreviewController::kPresentDuration);
        ASSERT_NE(preview(), nullptr);
        // Each preview reads its own row's file, told apart by its bytes.
        EXPECT_EQ(FileIo::read(page().dataSource()->path()).value_or(""), i == 0 ? one : two);
        preview()->dismiss(false);
    }
    // The same address in another lesson's list is downloaded already.
    DownloadPopupView* again = showList(false, ok(Value::array({file("Ch1", "two/Ch1.pdf", "z.ppt")})));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(state(*again, 0), "已下载");
    // Only the first list fetched the file.
    EXPECT_EQ(requestsTo("dl/two/Ch1.pdf").size(), 1u);

    // The older popup, under the newer one, still closes once uncovered.
    tapClose(*again);
    // Closing the newer popup uncovers the older one, which still closes.
    EXPECT_EQ(topPopup(), popup);
    tapClose(*popup);
    EXPECT_EQ(topPopup(), nullptr);
}

// A kept file that is cut short, or what no download leaves in its place (a link, a FIFO, a
// folder, a file past the downloads' ceiling), is no download: the next tap fetches
// the file again, and it opens.
TEST_F(CurriculumLessonsTest, ADamagedCachedFileIsFetchedAgainAndOpens)
{
    // Catches any hand-off to another program, which a damaged file must not reach.
    auto opener = std::make_shared<FakeOpener>();
    UrlOpener::setShared(opener);
    openLesson();
    const std::string pdf = onePagePdf(200, 100, "0 0 m 100 50 l S");
    serve("a.pdf", pdf);
    const Value record = file("Ch1", "a.pdf", "a.ppt");
    // The cache's path for the row's key, where each case writes its damage.
    const std::string path = KeyFileCache::shared().pathForKey(DownloadPopupCell::cacheKey(record));
    struct Case {
        const char* what;
        std::function<void()> damage;
        bool listedAsKept;   // until a tap finds it damaged
    };
    // Two cases still look like downloads at that path, a PDF cut to 40 bytes and an HTML page, so
    // each is listed as downloaded until a tap reads it.
    std::vector<Case> cases = {
        {"cut short", [&] { ASSERT_TRUE(FileIo::writeAtomically(path, pdf.substr(0, 40), false)); }, true},
        {"a server's page under its name",
         [&] { ASSERT_TRUE(FileIo::writeAtomically(path, "<html><body>维护中</body></html>", false)); }, true},
    };
    // No download makes these: each is dropped as soon as the list is shown, without a read.
    for (const HostileCacheEntry& entry : hostileCacheEntries())
        cases.push_back({entry.what, [&path, make = entry.make] { ASSERT_TRUE(make(path)); }, false});
    DownloadPopupView* popup = showList(false, ok(Value::array({record})));
    ASSERT_NE(popup, nullptr);
    // Fetched once so a good cached file exists to damage.
    download(*popup, 0, "dl/a.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Peak memory before the damage, to bound what handling one entry may cost.
        const long peakBefore = peakMemoryBytes();
        c.damage();
        // Reloaded so the row checks the damaged entry.
        popup->myTableView()->reloadData();
        if (c.listedAsKept) {
            EXPECT_EQ(state(*popup, 0), "已下载");
            PreviewController* failed = previewOfRow(*popup, 0);
            ASSERT_NE(failed, nullptr);
            // The preview opens in its failed state with the no-preview text; the file is neither
            // handed to a program nor opened.
            EXPECT_TRUE(failed->failed());
            EXPECT_NE(ViewQuery::findText(*failed->view(), "无法预览此文件"), nullptr);
            EXPECT_FALSE(failed->handedToProgram());
            EXPECT_TRUE(opener->opened.empty());
            failed->dismiss(false);
        }
        // After the failed read, or at once for entries dropped on listing, the row is back to its
        // icon.
        EXPECT_EQ(state(*popup, 0), "icon");

        const size_t fetched = requestsTo("dl/a.pdf").size();
        download(*popup, 0, "dl/a.pdf");
        // Exactly one more fetch.
        EXPECT_EQ(requestsTo("dl/a.pdf").size(), fetched + 1);
        // The fetch shows no alert.
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(state(*popup, 0), "已下载");
        // The cache path holds the served PDF again.
        EXPECT_EQ(FileIo::read(path).value_or(""), pdf);
        PreviewController* opened = previewOfRow(*popup, 0);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->showsPdf());
        opened->dismiss(false);
        // Only where memory bounds are checked: a damaged entry must not raise peak memory past
        // kHostileEntryPeakBytes.
        if (kMemoryBoundsChecked) {
            EXPECT_LE(peakMemoryBytes() - peakBefore, kHostileEntryPeakBytes);
        }
    }
}

TEST_F(CurriculumLessonsTest, AVideoOpensThePlaybackAfterTheMenu)
{
    openLesson();
    Value row = video();
    DownloadPopupView* videos = showList(true, ok(Value::array({row})));
    ASSERT_NE(videos, nullptr);
    // A video row shows the play text instead of a download state.
    EXPECT_EQ(state(*videos, 0), "播放");
    // The title is the name plus resExtName.
    EXPECT_EQ(popupRow(*videos, 0)->title()->text(), "录像.mp4");

    struct Case {
        const char* body;
        bool opens;
    };
    size_t menus = 0;
    // A failure status, an empty result and an HTML body open nothing; only STATUS "0" with a menu
    // entry opens playback.
    for (const Case& c : {Case{R"({"STATUS":"1","result":[{"menu_type":"4"}]})", false},
                          Case{R"({"STATUS":"0","result":[]})", false},
                          Case{"<html></html>", false},
                          Case{R"({"STATUS":"0","result":[{"menu_type":"4"}]})", true}}) {
        sim().http().script(kMenuPath, SimScript::replyWith(SimReply::json(c.body)));
        tapPopupRow(*videos, 0);
        // Each tap sends one menu request, even when nothing opens.
        ASSERT_TRUE(waitForRequestsTo(kMenuPath, ++menus));
        pumpFor();
        EXPECT_EQ(playback() != nullptr, c.opens) << c.body;
    }
    auto menu = requestsTo(kMenuPath).back();
    EXPECT_EQ(menu.method, "POST");
    EXPECT_EQ(menu.field("method"), "getMenu");
    EXPECT_TRUE(menu.fieldNames().empty());
    // The menu request goes as a POST without the session header.
    EXPECT_FALSE(menu.hasHeader("sessionId"));

    ASSERT_NE(playback(), nullptr);
    // Playback gets the row's uuid as its course id, the row's masterUrl and veUrl, the menu_type
    // "4" of the last reply, and the row's own object.
    EXPECT_EQ(playback()->course_id(), "rec-9");
    EXPECT_EQ(playback()->schoolServerAddress(), masterUrl());
    EXPECT_EQ(playback()->veServerAddress(), schoolUrl() + "ve/");
    EXPECT_EQ(playback()->videoType(), "4");
    EXPECT_TRUE(playback()->dic().sameObject(videos->arrayData().at(0)));
    // The popup stays beneath the playback.
    EXPECT_EQ(topPopup(), videos);
}

TEST_F(CurriculumLessonsTest, TwoQuickTapsOpenOnePlayback)
{
    openLesson();
    DownloadPopupView* videos = showList(true, ok(Value::array({video()})));
    ASSERT_NE(videos, nullptr);
    sim().http().script(kMenuPath, SimScript::replyWith(SimReply::json(R"({"STATUS":"0","result":[{"menu_type":"2"}]})"))
                                       .stallFirst()
                                       .always());
    tapPopupRow(*videos, 0);
    tapPopupRow(*videos, 0);
    // Both taps send a menu request; both are held, then released together.
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 2; }));
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return playback() != nullptr; }));
    pumpFor(300);   // the second menu reply too
    advance(ViewController::kPresentDuration);
    ASSERT_NE(playback(), nullptr);
    // Only one playback: nothing is presented over it, and it was not presented by another
    // playback.
    EXPECT_EQ(playback()->presentedViewController(), nullptr);
    EXPECT_EQ(dynamic_cast<RoPlaybackCourseViewController*>(playback()->presentingViewController()), nullptr);
}

TEST_F(CurriculumLessonsTest, APdfShowsItsPagesAndOtherFilesGoToTheirProgram)
{
    auto opener = std::make_shared<FakeOpener>();
    UrlOpener::setShared(opener);
    openLesson();
    // Rows 0 and 1 have only a playUrl and row 2 only a resUrl; all three give png as resExtName.
    DownloadPopupView* popup = showList(
        false, ok(Value::array({Value::dict({{"name", "讲义"}, {"resExtName", "png"}, {"playUrl", schoolUrl() + "files/course/lesson-1.pdf"}}),
                                Value::dict({{"name", "导数"}, {"resExtName", "png"}, {"playUrl", schoolUrl() + "files/course/lesson-2.pdf"}}),
                                Value::dict({{"name", "板书"}, {"resExtName", "png"}, {"resUrl", schoolUrl() + "files/course/board-1.png"}})})));
    ASSERT_NE(popup, nullptr);

    struct Case {
        int row;
        const char* downloadType;
        int pages;   // 0: handed to another program
        const char* title;
    };
    PreviewDataSource* kept = nullptr;
    // With pdf, the first two rows fetch their PDF and get a .pdf title; with png, row 2 fetches
    // its image and goes to the opener.
    for (const Case& c : {Case{0, "pdf", 3, "讲义.pdf"}, Case{1, "pdf", 2, "导数.pdf"}, Case{2, "png", 0, "板书.png"}}) {
        LoginStore::setDownloadType(c.downloadType);
        // Reloaded so the rows follow the new download type.
        popup->myTableView()->reloadData();
        download(*popup, c.row, c.pages ? (c.row == 0 ? "files/course/lesson-1.pdf" : "files/course/lesson-2.pdf")
                                        : "files/course/board-1.png");
        tapPopupRow(*popup, c.row);
        advance(ViewController::kPresentDuration);
        ASSERT_NE(preview(), nullptr) << c.title;
        ASSERT_TRUE(pumpUntil([&] { return preview()->isOpened(); }));
        // The page keeps one data source for every preview.
        if (!kept) kept = page().dataSource();
        EXPECT_EQ(page().dataSource(), kept);
        EXPECT_EQ(preview()->title(), c.title);
        EXPECT_NE(ViewQuery::findText(*preview()->view(), c.title), nullptr);
        if (c.pages) {
            ASSERT_TRUE(preview()->showsPdf());
            auto pages = ViewQuery::allOfClass(*preview()->pages(), "PdfPageView");
            // Sorted top to bottom, since the page views may come in any order.
            std::sort(pages.begin(), pages.end(), [](View* a, View* b) { return a->frame().y < b->frame().y; });
            ASSERT_EQ(pages.size(), static_cast<size_t>(c.pages));
            EXPECT_EQ(preview()->pageCount(), c.pages);
            // A page fills the 320-point width.
            EXPECT_EQ(pages[0]->width(), 320);
            EXPECT_GT(pages[1]->frame().y, pages[0]->frame().y);
            // Only what is in view is drawn, off the run loop.
            RecordingPainter painter;
            drawViewTree(*preview()->view(), painter);
            auto* first = dynamic_cast<PdfPageView*>(pages[0]);
            // Waits until the first page's tiles are done before checking that it is rendered.
            ASSERT_TRUE(pumpUntil([&] { return first->tilesOnTheWay() == 0; }));
            EXPECT_TRUE(first->isRendered());
            // The third page of the first file starts below the screen.
            if (c.pages == 3) {
                EXPECT_FALSE(dynamic_cast<PdfPageView*>(pages.back())->isRendered());
            }
        } else {
            EXPECT_FALSE(preview()->showsPdf());
            ASSERT_EQ(opener->opened.size(), 1u);
            // The opener gets the file's path inside the cache folder.
            EXPECT_TRUE(opener->opened[0].starts_with(KeyFileCache::shared().folderPath() + "/")) << opener->opened[0];
        }
        preview()->dismiss(false);
    }
}

// The row's type names the cached file's extension: a type that is no lesson file's (a program
// a desktop would run) never reaches the opener, and its preview shows the title alone.
TEST_F(CurriculumLessonsTest, OnlyLessonFileTypesGoToTheirProgram)
{
    auto opener = std::make_shared<FakeOpener>();
    UrlOpener::setShared(opener);
    openLesson("ppt");
    // Each row's bytes come from dl/ as <name>.bin, and its title is built from name and type.
    auto row = [&](const char* name, const char* type) {
        return Value::dict({{"name", name}, {"resExtName", type}, {"resUrl", fileUrl(std::string(name) + ".bin")}});
    };
    DownloadPopupView* popup = showList(false, ok(Value::array({row("tool", "jar"), row("notes", "docx"), row("run", "sh")})));
    ASSERT_NE(popup, nullptr);
    struct Case {
        int row;
        const char* path;
        const char* title;
        bool opened;
    };
    // jar and sh are not handed on; docx is.
    for (const Case& c : {Case{0, "dl/tool.bin", "tool.jar", false}, Case{1, "dl/notes.bin", "notes.docx", true},
                          Case{2, "dl/run.bin", "run.sh", false}}) {
        SCOPED_TRACE(c.title);
        sim().http().script(c.path, SimScript::replyWith(SimReply::text("PK\x03\x04 code", "application/octet-stream")));
        size_t before = opener->opened.size();
        download(*popup, c.row, c.path);
        EXPECT_EQ(state(*popup, c.row), "已下载");
        tapPopupRow(*popup, c.row);
        advance(ViewController::kPresentDuration);
        ASSERT_NE(preview(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return preview()->isOpened(); }));
        EXPECT_EQ(preview()->title(), c.title);
        // None of these is a PDF.
        EXPECT_FALSE(preview()->showsPdf());
        EXPECT_EQ(preview()->handedToProgram(), c.opened);
        EXPECT_EQ(opener->opened.size(), before + (c.opened ? 1 : 0));
        preview()->dismiss(false);
    }
    // Every path handed on ends in .docx, that row's type.
    for (const std::string& path : opener->opened) EXPECT_TRUE(path.ends_with(".docx")) << path;
}

}  // namespace
