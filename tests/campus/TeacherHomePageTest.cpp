/*
 * Drives the teacher home page through the campus harness: each test puts the page on a screen's
 * stack, answers its list request from the simulated server, then taps buttons, rows and alerts
 * and checks the recorded requests, tips, alerts, cache entries and stack depth. The fixture
 * installs a recording movie opener so video taps are captured rather than played. It also clears
 * that opener and the in-class flag in teardown so neither carries into the next test. Document
 * previews go through the shared key file cache, keyed by the MD5 of the address, which tests seed
 * or inspect to check downloading and reopening.
 */
#include "campus/CampusHarness.h"

#include "BuildPaths.h"

#include "campus/TeacherHomeCell.h"
#include "campus/TeacherHomePageViewController.h"
#include "core/DataUtils.h"
#include "core/shell/MainBoard.h"
#include "core/shell/MainInterface.h"
#include "inclass/ListenMainBoard.h"
#include "inclass/ReaderViewController.h"
#include "core/ResourceDownload.h"
#include "platform/base/FileIo.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/Md5.h"
#include "platform/net/TransferLimits.h"
#include "platform/ui/MovieOpener.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceResource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/render/Snapshot.h"

using namespace platform;

namespace {

using Page = TeacherHomePageViewController;

// Stands in as the shared opener and returns true as if playback began; the two vectors grow
// together, so index i of each describes the same tap.
class RecordingHomeMovieOpener : public MovieOpener {
public:
    std::vector<std::string> played;
    std::vector<ViewController*> presenters;

protected:
    bool play(const std::string& address, ViewController* presenter) override
    {
        played.push_back(address);
        presenters.push_back(presenter);
        return true;
    }
};

// The id (35) and userId (350) differ so tests can tell which one each request carries: the list
// request sends userId, the add request sends id as acceptUserId. friendStatus is the number 1 or
// 0, but friendAuth is the string "1" or "0".
Value teacher(bool colleague, bool friendAuth)
{
    return Value::dict({{"id", 35},
                        {"userId", 350},
                        {"picUrl", ""},
                        {"nickName", "王老师"},
                        {"friendStatus", colleague ? 1 : 0},
                        {"friendAuth", friendAuth ? "1" : "0"},
                        {"schoolCode", "10001"}});
}

// One list row in the server's shape: the name becomes the cell's name label, createDate its
// title, resExtName picks the preview path, and playUrlIos is the address opened.
Value homeResource(const std::string& name, const std::string& type, const std::string& address)
{
    return Value::dict({{"name", name}, {"createDate", "2026-01-10 08:00"}, {"resExtName", type}, {"playUrlIos", address}});
}

class TeacherHomePageTest : public CampusHarness {
protected:
    void SetUp() override
    {
        // The harness comes up first, so the simulated server and screens exist before
        // registration and the opener swap.
        CampusHarness::SetUp();
        MainInterface::registerScreens();
        movies = std::make_shared<RecordingHomeMovieOpener>();
        MovieOpener::setShared(movies);
    }
    void TearDown() override
    {
        // The shared opener is cleared before the harness goes down so later tests never reach
        // this fixture's recorder; the in-class flag is reset because some tests set it and may
        // stop at a failed assertion.
        MovieOpener::setShared(nullptr);
        DataUtils::sharedInstance()->setIsListen(false);
        CampusHarness::TearDown();
    }
    // The page, made from "Main", on the stack of the given screen (the main one by default)
    // with its list answered.
    Page& open(const Value& dictTeacher, const Value& rows = Value::array(),
               std::shared_ptr<ViewController> root = nullptr)
    {
        // The reply is registered before the push, so the list request the page sends once shown
        // finds its answer already waiting.
        reply(Page::kListPath, envelope(0, rows));
        stack = showScreen(root ? std::move(root) : MainBoard::sharedInstance());
        page = InterfaceResource::main().instantiate<Page>("TeacherHomePageViewController");
        page->setDictTeacher(dictTeacher);
        stack->push(page, false);
        // The first layout lets the page appear and send its request; after the wait, the second
        // layout loads the answered rows into the table.
        Window::layoutAll();
        EXPECT_TRUE(waitForRequestsTo(Page::kListPath, 1));
        Window::layoutAll();
        return *page;
    }
    TeacherHomeCell* row(int r) const
    {
        Window::layoutAll();
        // Null when the row has no cell yet or the cell is not a TeacherHomeCell, so callers that
        // dereference it rely on the row existing.
        return dynamic_cast<TeacherHomeCell*>(page->myTableView->cellForRow(IndexPath{0, r}));
    }
    // A file the simulated server really serves, so downloads, cache writes and the reader run for
    // real.
    std::string pdfAddress() { return sim().baseUrl() + "files/course/lesson-1.pdf"; }

    std::shared_ptr<RecordingHomeMovieOpener> movies;
    std::shared_ptr<Page> page;
    BoardStack* stack = nullptr;
};

TEST_F(TeacherHomePageTest, TheListIsAskedForOnceWithTheTeachersFieldsAndItsRepliesAsWritten)
{
    open(teacher(true, false), Value::array({homeResource("第一讲", "pdf", "x")}));
    auto sent = requestsTo(Page::kListPath);
    ASSERT_EQ(sent.size(), 1u);
    // Field order is checked as well as values: the page asks for the first 100 rows from offset
    // 0.
    EXPECT_EQ(names(sent[0]), (std::vector<std::string>{"id", "userId", "pageOffset", "pageSize", "schoolCode"}));
    EXPECT_EQ(formFieldOf(sent[0], "userId"), "350");
    EXPECT_EQ(formFieldOf(sent[0], "pageOffset"), "0");
    EXPECT_EQ(formFieldOf(sent[0], "pageSize"), "100");
    EXPECT_EQ(formFieldOf(sent[0], "schoolCode"), "10001");
    EXPECT_EQ(row(0)->lbName()->text(), "第一讲");
    EXPECT_EQ(row(0)->lbTitle()->text(), "2026-01-10 08:00");
    EXPECT_FALSE(page->btnMessage()->isHidden());
    EXPECT_TRUE(page->btnAdd()->isHidden());

    // Nonzero codes show a tip and keep the one row already listed; code 0 with a dict where an
    // array belongs empties the list.
    struct Case {
        Value body;
        const char* tip;
        size_t rows;
    } cases[] = {{envelope(2), "此无教程资源", 1}, {envelope(5), "不行", 1}, {envelope(0, Value::dict()), "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        reply(Page::kListPath, c.body);
        const size_t before = requestsTo(Page::kListPath).size();
        page->getResourceList();
        ASSERT_TRUE(waitForRequestsTo(Page::kListPath, before + 1));
        // An empty tip means the case does not check tip text, only the row count.
        if (*c.tip) {
            EXPECT_EQ(tipText(), c.tip);
        }
        EXPECT_EQ(page->arraySource().count(), c.rows);
    }
}

TEST_F(TeacherHomePageTest, AColleagueWithoutVerificationIsAddedWithOneTap)
{
    open(teacher(false, false));
    // Without verification no alert comes first: the tap itself sends the add, with the teacher's
    // id rather than userId and a fixed remark.
    reply(Page::kAddPath, envelope(0));
    tap(*page->btnAdd());
    ASSERT_TRUE(waitForRequestsTo(Page::kAddPath, 1));
    auto sent = requestsTo(Page::kAddPath)[0];
    EXPECT_EQ(names(sent), (std::vector<std::string>{"id", "acceptUserId", "remark", "schoolCode", "friendAuth"}));
    EXPECT_EQ(formFieldOf(sent, "acceptUserId"), "35");
    EXPECT_EQ(formFieldOf(sent, "remark"), "lll");
    EXPECT_EQ(formFieldOf(sent, "friendAuth"), "0");
    EXPECT_EQ(alertMessage(), "添加好友成功");
    EXPECT_FALSE(page->btnMessage()->isHidden());
    EXPECT_TRUE(page->btnAdd()->isHidden());
}

TEST_F(TeacherHomePageTest, AVerificationNoteIsSentAsTypedAndABlankOneNotAtAll)
{
    open(teacher(false, true));
    const std::string longNote(60, 'y');
    // Counts only the notes that are actually sent, since the blank one sends no request.
    size_t count = 0;
    // A whitespace-only note, one with surrounding spaces, and 60 characters, past the
    // placeholder's 50, which is still sent whole.
    for (const std::string& typed : {std::string(" \t "), std::string(" 我是王老师 "), longNote}) {
        SCOPED_TRACE(typed);
        reply(Page::kAddPath, envelope(0));
        tap(*page->btnAdd());
        ASSERT_EQ(alertTitle(), "验证申请");
        EXPECT_EQ(alertMessage(), "您需要发送验证申请,并在对方通过后才能成为朋友。");
        EXPECT_EQ(shownAlert()->textField()->placeholder(), "50字内");
        shownAlert()->textField()->setText(typed);
        pressAlertButton("确定");
        // The blank note is refused on the page with a tip, not sent.
        if (typed == " \t ") {
            EXPECT_EQ(tipText(), "请输入身份信息");
            pumpFor();
            EXPECT_TRUE(requestsTo(Page::kAddPath).empty());
            // Its mask takes touches until it closes.
            advance(2);
            // Two seconds is enough for the tip to close, so the next iteration's tap reaches the
            // button.
            EXPECT_EQ(tipText(), "");
            continue;
        }
        ASSERT_TRUE(waitForRequestsTo(Page::kAddPath, ++count));
        EXPECT_EQ(formFieldOf(requestsTo(Page::kAddPath).back(), "remark"), typed);
        EXPECT_EQ(alertMessage(), "发送成功，等待对方验证");
        pressAlertButton("确定");
        // A sent request is not friendship yet: the message button stays hidden and the add button
        // stays for another try.
        EXPECT_TRUE(page->btnMessage()->isHidden());
        EXPECT_FALSE(page->btnAdd()->isHidden());
    }
}

TEST_F(TeacherHomePageTest, TheBarIsHiddenEachTimeThePageComesBack)
{
    open(teacher(true, false));
    EXPECT_TRUE(stack->isNaviBarHidden());
    // Another controller is pushed and shows the bar; when it pops, the page hides the bar again
    // on its own.
    stack->push(make<ViewController>(), false);
    stack->setNaviBarHidden(false, false);
    stack->pop(false);
    advance(1);
    EXPECT_TRUE(stack->isNaviBarHidden());
    pumpFor();
    // Coming back only hides the bar; it does not fetch the list again.
    EXPECT_EQ(requestsTo(Page::kListPath).size(), 1u);
}

TEST_F(TeacherHomePageTest, AnAddOutSendsNothingMoreAndItsReplyWhateverItSaysFreesTheButton)
{
    open(teacher(false, false));
    using schoolsim::SimReply;
    using schoolsim::SimScript;
    // A dropped connection is retried by the transfer on a fresh one, so it drops every time
    // and is not held; the replies are held while the button is tapped again.
    struct Case {
        const char* name;
        SimScript answer;
        const char* alert;
        const char* tip;
    } cases[] = {
        {"refused", SimScript::replyWith(SimReply::json(JsonCodec::serialize(envelope(1)))).stallFirst(), "", "不行"},
        {"no JSON object", SimScript::replyWith(SimReply::text("[0]")).stallFirst(), "网络不给力，请检查网络", ""},
        {"dropped", SimScript::drop().always(), "网络不给力，请检查网络", ""},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim().http().script(Page::kAddPath, c.answer);
        tap(*page->btnAdd());
        if (c.answer.stall) {
            ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
            tap(*page->btnAdd());
            pumpFor();
            // Two taps, but only one more request: a second tap while an add is out sends nothing.
            EXPECT_EQ(requestsTo(Page::kAddPath).size(), ++sent);
            releaseAndWait(Page::kAddPath, sent);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
            // Resynced to the real count, since retries of the dropped request on fresh
            // connections may add more than one.
            sent = requestsTo(Page::kAddPath).size();
        }
        if (*c.alert) {
            EXPECT_EQ(alertMessage(), c.alert);
            pressAlertButton("确定");
        } else {
            EXPECT_EQ(shownAlert(), nullptr);
            EXPECT_EQ(tipText(), c.tip);
        }
        // No success was shown: the add button stays, and takes the next tap.
        EXPECT_TRUE(page->btnMessage()->isHidden());
        EXPECT_FALSE(page->btnAdd()->isHidden());
        // Time lets any tip close, and the scripts are cleared so the next case's answer replaces
        // this one's.
        advance(2);
        sim().http().clearScripts();
    }
    // After all three failures a plain success still goes through, so the button was freed each
    // time.
    reply(Page::kAddPath, envelope(0));
    tap(*page->btnAdd());
    ASSERT_TRUE(waitForRequestsTo(Page::kAddPath, ++sent));
    EXPECT_EQ(alertMessage(), "添加好友成功");
}

TEST_F(TeacherHomePageTest, AFailedListLeavesTheRowsItHad)
{
    open(teacher(true, false), Value::array({homeResource("第一讲", "pdf", "x"), homeResource("第二讲", "pdf", "y")}));
    for (bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "dropped" : "no JSON object");
        // Both failures, a dropped connection and a non-JSON body, end in the same network alert.
        if (dropped)
            dropConnection(Page::kListPath);
        else
            replyText(Page::kListPath, "<html>502</html>");
        const size_t before = requestsTo(Page::kListPath).size();
        page->getResourceList();
        ASSERT_TRUE(waitForRequestsTo(Page::kListPath, before + 1));
        ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
        EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
        pressAlertButton("确定");
        // The data and the table both still hold the two earlier rows.
        EXPECT_EQ(page->arraySource().count(), 2u);
        EXPECT_EQ(page->myTableView->numberOfRows(0), 2);
        sim().http().clearScripts();
    }
}

TEST_F(TeacherHomePageTest, OnlyAnExactMp4PlaysFromTheScreenInFront)
{
    open(teacher(true, false), Value::array({homeResource("微课", "mp4", "http://127.0.0.1:1/a.mp4"),
                                             homeResource("大写", "MP4", sim().baseUrl() + "files/media/sync.mp4")}));
    // Only the lowercase "mp4" row goes to the movie opener; the presenter is the main board when
    // not in class.
    tap(*row(0)->btnPreview());
    ASSERT_EQ(movies->played.size(), 1u);
    EXPECT_EQ(movies->presenters[0], MainBoard::sharedInstance().get());

    // With the in-class flag set, the in-class board presents instead; the flag is reset here, and
    // teardown covers an early failure.
    DataUtils::sharedInstance()->setIsListen(true);
    tap(*row(0)->btnPreview());
    ASSERT_EQ(movies->played.size(), 2u);
    EXPECT_EQ(movies->presenters[1], ListenMainBoard::sharedInstance().get());
    DataUtils::sharedInstance()->setIsListen(false);

    // "MP4" in capitals is not played; it takes the download path, shown by the loading tip and
    // the file request.
    tap(*row(1)->btnPreview());
    EXPECT_EQ(movies->played.size(), 2u);
    EXPECT_EQ(tipText(), "正在加载");
    ASSERT_TRUE(waitForRequestsTo("files/media/sync.mp4", 1));
}

TEST_F(TeacherHomePageTest, ADocumentIsFetchedOnceAndOpensOnThePdfPage)
{
    open(teacher(true, false), Value::array({homeResource("第一讲", "pdf", pdfAddress())}));
    // The first tap downloads the file, caches it under the MD5 of its address and pushes the
    // reader, giving root, page and reader on the stack.
    tap(*row(0)->btnPreview());
    EXPECT_EQ(tipText(), "正在加载");
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<ReaderViewController*>(stack->topViewController()) != nullptr; }));
    EXPECT_EQ(requestsTo("files/course/lesson-1.pdf").size(), 1u);
    EXPECT_EQ(stack->viewControllers().size(), 3u);
    EXPECT_TRUE(KeyFileCache::shared().has(md5Hex(pdfAddress()), platform::TransferLimits::kDownloadBytes));
    const std::string key = ResourceDownload::cacheKey(pdfAddress());
    // The download's cache key equals the MD5 hex of the address: 32 characters, uppercase digits
    // only.
    EXPECT_EQ(key, md5Hex(pdfAddress()));
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    // Popping and letting a second pass puts the page back on top before the second tap.
    stack->pop(false);
    advance(1);
    tap(*row(0)->btnPreview());
    // The file opens off the run loop; the reader is pushed once it is open.
    EXPECT_TRUE(pumpUntil([&] {
        // Time advances inside the wait so the file's opening, done off the run loop, can finish.
        advance(1);
        return dynamic_cast<ReaderViewController*>(stack->topViewController()) != nullptr;
    }));
    // The extra pumping gives any late request a chance to show; the count stays one, so the
    // cached copy was used.
    pumpFor();
    EXPECT_EQ(requestsTo("files/course/lesson-1.pdf").size(), 1u);
}

// The PDF page shows the shared bar over its own picture; back on the teacher page the page's
// own bar stands again as it was, the arrow in it, whether the bar had hidden itself or not.
TEST_F(TeacherHomePageTest, ThePagesOwnBarIsAsItWasAfterAVisitToThePdfPage)
{
    // The stack is built by hand with a titled controller under the page, so the page's own bar
    // carries a back arrow, and its top 64 points are captured as the reference picture.
    stack = showScreen(MainBoard::sharedInstance());
    auto colleagues = make<ViewController>();
    colleagues->setTitle("学校同事");
    stack->push(colleagues, false);
    reply(Page::kListPath, envelope(0, Value::array({homeResource("第一讲", "pdf", pdfAddress())})));
    page = InterfaceResource::main().instantiate<Page>("TeacherHomePageViewController");
    page->setDictTeacher(teacher(true, false));
    stack->push(page, false);
    ASSERT_TRUE(waitForRequestsTo(Page::kListPath, 1));
    advance(1);
    auto barPicture = [] {
        Snapshot screen = Snapshot::ofScreen();
        std::vector<Color> pixels;
        // Samples at pixel centres across the full width of the screen.
        for (double y = 0.5; y < 64; y += 1)
            for (double x = 0.5; x < screen.size().width; x += 1) pixels.push_back(screen.pixelAt({x, y}));
        return pixels;
    };
    const std::vector<Color> before = barPicture();
    struct Visit {
        const char* name;
        double stay;
        bool pageTappedFirst;   // its single tap still waiting to know it is no double one
    };
    // Three returns: at once, after six seconds when the reader's bar has hidden itself, and right
    // after a tap on the page whose single tap is still pending.
    for (const Visit& visit : {Visit{"back at once", 1, false}, Visit{"back after the bar hid", 6, false},
                               Visit{"back just after a tap on the page", 1, true}}) {
        SCOPED_TRACE(visit.name);
        tap(*row(0)->btnPreview());
        ASSERT_TRUE(pumpUntil([&] {
            advance(0.1);
            return dynamic_cast<ReaderViewController*>(stack->topViewController()) != nullptr;
        }));
        auto* reader = dynamic_cast<ReaderViewController*>(stack->topViewController());
        advance(visit.stay);
        if (visit.pageTappedFirst) tap(Point{284, 200});
        // A hidden bar leaves no back button to tap, so the stack is popped directly; otherwise
        // the reader's own back button is tapped.
        if (stack->isNaviBarHidden()) {
            stack->pop(true);
        } else {
            ASSERT_TRUE(reader->navigationItem().leftButton());
            ASSERT_NE(reader->navigationItem().leftButton()->customView, nullptr);
            tap(*reader->navigationItem().leftButton()->customView);
        }
        advance(1);
        ASSERT_EQ(stack->topViewController(), page.get());
        EXPECT_TRUE(barPicture() == before);
    }
}

TEST_F(TeacherHomePageTest, InClassTheDocumentOpensOnceOnTheInClassStack)
{
    // Opened in class, the page sits on the in-class screen's stack; the main screen has none.
    DataUtils::sharedInstance()->setIsListen(true);
    open(teacher(true, false), Value::array({homeResource("第一讲", "pdf", pdfAddress())}), ListenMainBoard::sharedInstance());
    // The fixture's stack is the in-class board's navigation controller, so the reader is pushed
    // there, making three controllers.
    ASSERT_EQ(ListenMainBoard::sharedInstance()->navigationController(), stack);
    tap(*row(0)->btnPreview());
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<ReaderViewController*>(stack->topViewController()) != nullptr; }));
    pumpFor();
    EXPECT_EQ(stack->viewControllers().size(), 3u);
    EXPECT_EQ(requestsTo("files/course/lesson-1.pdf").size(), 1u);
}

// A cached PDF that no longer opens (cut short, overwritten, emptied) shows nothing and leaves
// the cache: the next tap downloads it again, and it opens.
TEST_F(TeacherHomePageTest, ADamagedCachedPdfLeavesTheCacheAndTheNextTapDownloadsIt)
{
    open(teacher(true, false), Value::array({homeResource("第一讲", "pdf", pdfAddress())}));
    // The intact file from the simulated server's generated directory; each case corrupts it
    // differently.
    const std::string pdf = FileIo::read(std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/lesson-1.pdf").value_or("");
    ASSERT_FALSE(pdf.empty());
    // Half the file, the same length of filler bytes, and an empty file.
    for (const std::string& damaged : {pdf.substr(0, pdf.size() / 2), std::string(pdf.size(), '\x5a'), std::string()}) {
        SCOPED_TRACE(damaged.size());
        // Seeding the cache under the address's key makes the tap try the damaged copy instead of
        // downloading.
        ASSERT_TRUE(KeyFileCache::shared().set(md5Hex(pdfAddress()), damaged));
        const size_t asked = requestsTo("files/course/lesson-1.pdf").size();
        tap(*row(0)->btnPreview());
        ASSERT_TRUE(pumpUntil([&] { return !KeyFileCache::shared().has(md5Hex(pdfAddress()), TransferLimits::kDownloadBytes); }));
        pumpFor();
        EXPECT_EQ(stack->viewControllers().size(), 2u);
        EXPECT_EQ(shownAlert(), nullptr);
        // The failed open removes the entry without an alert, a push or a new request.
        EXPECT_EQ(requestsTo("files/course/lesson-1.pdf").size(), asked);
        tap(*row(0)->btnPreview());
        ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<ReaderViewController*>(stack->topViewController()) != nullptr; }));
        // The next tap misses the cache and downloads exactly once more, then opens.
        EXPECT_EQ(requestsTo("files/course/lesson-1.pdf").size(), asked + 1);
        stack->pop(false);
        advance(1);
    }
}

TEST_F(TeacherHomePageTest, AFileThatIsNoPdfOpensNothingAndIsNotFetchedAgain)
{
    const std::string picture = sim().baseUrl() + "files/course/board-1.png";
    open(teacher(true, false), Value::array({homeResource("板书", "png", picture)}));
    tap(*row(0)->btnPreview());
    // The picture is downloaded and cached even though nothing opens it.
    ASSERT_TRUE(pumpUntil([&] { return KeyFileCache::shared().has(md5Hex(picture), platform::TransferLimits::kDownloadBytes); }));
    pumpFor();
    tap(*row(0)->btnPreview());
    pumpFor();
    // The second tap is served from the cache: one request in all, no push, no alert.
    EXPECT_EQ(requestsTo("files/course/board-1.png").size(), 1u);
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_EQ(shownAlert(), nullptr);
}

TEST_F(TeacherHomePageTest, ADroppedDownloadShowsTheAlertAndCachesNothing)
{
    open(teacher(true, false), Value::array({homeResource("第一讲", "pdf", pdfAddress())}));
    dropConnection("files/course/lesson-1.pdf");
    tap(*row(0)->btnPreview());
    ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
    // A failed download shows the resource-load alert, leaves no cache entry and pushes nothing.
    EXPECT_EQ(alertMessage(), "资源加载失败，请检查网络或者资源是否存在!");
    EXPECT_FALSE(KeyFileCache::shared().has(md5Hex(pdfAddress()), platform::TransferLimits::kDownloadBytes));
    EXPECT_EQ(stack->viewControllers().size(), 2u);
}

}  // namespace
