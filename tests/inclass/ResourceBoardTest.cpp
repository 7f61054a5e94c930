/*
 * Tests the in-class resource board against the simulated school server, whose scripted replies,
 * stalls and dropped connections decide what each request meets. They cover the order and fields
 * of the catalogue, lesson-list and school-list requests, when a pane asks again, the tip, folder
 * expansion and row icons. They also cover opening documents through download and cache, including
 * damaged, failed and replaced downloads, sending media to the movie player, and the download
 * object alone. A script must be set before the request it answers, and clearScripts stops a
 * case's replies from reaching the next. The file cache, the toast centre and the shared movie
 * opener are process-wide, so each test seeds or resets what it reads.
 */
#include "ResourceHarness.h"

#include "BuildPaths.h"
#include "core/Navigation.h"
#include "platform/ui/ToastCenter.h"

using namespace platform;
using namespace resourcetest;
using schoolsim::SimReply;
using schoolsim::SimScript;

TEST_F(ResourceBoardTest, FirstShowAsksForTheCatalogueBeforeTheLessonListAndTheSchoolListOnlyAfterItsReply)
{
    startApp();
    // The catalogue is held unanswered so the test can show that the school list waits for its
    // reply.
    sim().http().script(kCatalogue, SimScript::stalled());
    // Debug logging goes to stderr while it is captured, and sentRequests reads the order of sends
    // from that log.
    setDebugLogEnabled(true);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(enterClass(lesson(12)));
    // The lesson list goes out while the catalogue is still stalled, so it does not depend on the
    // catalogue reply.
    ASSERT_TRUE(waitForRequestsTo(ResourceBoard::kClassPath, 1));
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(kCatalogue) == 1; }));
    // Extra pumping gives a wrongly early school request time to appear before the check that it
    // has not.
    pumpFor();
    EXPECT_TRUE(requestsTo(ResourceBoard::kSchoolPath).empty());

    // Once the catalogue reply arrives, the school-list request follows it.
    sim().http().releaseStalls();
    ASSERT_TRUE(waitForRequestsTo(ResourceBoard::kSchoolPath, 1));
    std::string log = testing::internal::GetCapturedStderr();
    setDebugLogEnabled(false);

    // The whole sequence is checked as sent: catalogue, lesson list, school list, each paired with
    // the number sentRequests finds for it in the log.
    EXPECT_EQ(sentRequests(log), (std::vector<std::pair<std::string, int>>{
                                     {kCatalogue, 9531}, {ResourceBoard::kClassPath, 9527}, {ResourceBoard::kSchoolPath, 9529}}))
        << log;
    auto catalogue = requestsTo(kCatalogue);
    ASSERT_EQ(catalogue.size(), 1u);
    // The catalogue asks with dictType "subject", has no named fields and no session header,
    // unlike both lists below.
    EXPECT_EQ(catalogue[0].field("dictType"), "subject");
    EXPECT_TRUE(catalogue[0].fieldNames().empty());
    EXPECT_FALSE(catalogue[0].hasHeader("sessionId"));

    auto lessonList = requestsTo(ResourceBoard::kClassPath)[0];
    // Field names are compared as an ordered list, so the order of the fields matters as well as
    // their values.
    EXPECT_EQ(lessonList.fieldNames(), (std::vector<std::string>{"id", "courseId", "courseSchedId"}));
    EXPECT_EQ(lessonList.field("id"), "7");
    EXPECT_EQ(lessonList.field("courseId"), "3");
    EXPECT_EQ(lessonList.field("courseSchedId"), "12");
    EXPECT_EQ(lessonList.header("sessionId"), "s-7");

    auto school = requestsTo(ResourceBoard::kSchoolPath)[0];
    EXPECT_EQ(school.fieldNames(), (std::vector<std::string>{"id", "pageOffset", "pageSize", "priSubject", "subSubject"}));
    // Offset 0 and size 100 ask for the first hundred schools, with the subjects taken as "02" and
    // "0201".
    EXPECT_EQ(school.field("pageOffset"), "0");
    EXPECT_EQ(school.field("pageSize"), "100");
    EXPECT_EQ(school.field("priSubject"), "02");
    EXPECT_EQ(school.field("subSubject"), "0201");
    EXPECT_EQ(school.header("sessionId"), "s-7");
    // The sample school's lists are shown; the own list waits for its pane.
    ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
    // The sample lesson list fills six rows of the first table and three schools arrive, but the
    // own list is not asked for before its pane is chosen.
    EXPECT_EQ(board().table1()->numberOfRows(0), 6);
    EXPECT_EQ(board().arraySchool().count(), 3u);
    EXPECT_TRUE(requestsTo(ResourceBoard::kMyPath).empty());
}

TEST_F(ResourceBoardTest, APaneAsksAgainWhenSelectedOnlyWhileItsListNeverArrived)
{
    // One expanded folder holding two resources: the own pane gets the folder array and the lesson
    // pane gets only its resList.
    Value folders = Value::array({Value::dict({{"name", "课件"},
                                               {"expand", true},
                                               {"resList", Value::array({resource("一", "pdf", "x"), resource("二", "ppt", "y")})}})});
    struct Case {
        bool lessonPane;
        enum { List, Empty, Status2, Dropped } reply;
        int rows;          // shown after the reply
        bool askedAgain;   // at the pane's next selection
    };
    // Only a list, even an empty one, counts as arrived. A STATUS 2 refusal or a dropped
    // connection leaves the pane to ask again, and the lesson pane is tried only with those two
    // failures.
    const Case cases[] = {
        {false, Case::List, 2, false},   {false, Case::Empty, 0, false}, {false, Case::Status2, 0, true},
        {false, Case::Dropped, 0, true}, {true, Case::Status2, 0, true}, {true, Case::Dropped, 0, true},
    };
    // The app starts once, and each case enters and leaves the class on its own.
    startApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lessonPane) + "/" + std::to_string(c.reply));
        const char* path = c.lessonPane ? ResourceBoard::kClassPath : ResourceBoard::kMyPath;
        Value body = c.reply == Case::List    ? okList(c.lessonPane ? folders[0]["resList"] : folders)
                     : c.reply == Case::Empty ? okList(Value::array())
                                              : Value::dict({{"STATUS", 2}, {"ERRMSG", "没有数据"}});
        // The case's answer is scripted before entry, so the lesson request made on entry, or the
        // own request made on selection, meets it.
        if (c.reply == Case::Dropped) dropConnection(path);
        else reply(path, body);
        ASSERT_NO_FATAL_FAILURE(startInClass(false));
        const size_t before = requestsTo(path).size();
        // The own pane asks only when selected, so its request count must grow by one first.
        if (!c.lessonPane) {
            selectPane("我的资源");
            ASSERT_TRUE(waitForRequestsTo(path, before + 1));
        }
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        // Scripts are cleared so the re-selection below meets no leftover reply from this case.
        sim().http().clearScripts();
        TableView& table = c.lessonPane ? *board().table1() : *board().table2();
        int shown = 0;
        for (int s = 0; s < table.numberOfSections(); ++s) shown += table.numberOfRows(s);
        EXPECT_EQ(shown, c.rows);
        // Only a dropped connection alerts; a STATUS 2 refusal shows neither an alert nor a tip.
        EXPECT_EQ(shownAlert() != nullptr, c.reply == Case::Dropped);
        if (c.reply == Case::Dropped) {
            EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
            pressAlertButton("确定");
        }
        EXPECT_EQ(tipText(), "");

        // Switching to another pane and back triggers a new request only where the list never
        // came.
        const size_t asked = requestsTo(path).size();
        selectPane(c.lessonPane ? "我的资源" : "学校资源");
        selectPane(c.lessonPane ? "课程资源" : "我的资源");
        pumpFor();
        EXPECT_EQ(requestsTo(path).size(), asked + (c.askedAgain ? 1 : 0));
        // Replies are drained before leaving, so the next case starts with nothing in flight.
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        ASSERT_NO_FATAL_FAILURE(leaveClass());
    }
}

// Whatever a list's reply says, the tip on screen goes with it.
TEST_F(ResourceBoardTest, AListReplyTakesDownTheTipOnScreen)
{
    startApp();
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "listed");
        const Value body = refused ? Value::dict({{"STATUS", 2}, {"ERRMSG", "没有数据"}}) : okList(Value::array());
        // stallFirst holds only the first own-list request, leaving room to put a tip up while it
        // is pending.
        sim().http().script(ResourceBoard::kMyPath,
                            SimScript::replyWith(schoolsim::SimReply::json(JsonCodec::serialize(body))).stallFirst());
        ASSERT_NO_FATAL_FAILURE(startInClass(false));
        // Entry replies are handled first, so the request that stalls is the own list.
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        selectPane("我的资源");
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(ResourceBoard::kMyPath) == 1; }));
        // A tip that came up while the list was on its way.
        ToastCenter::shared().showMessage("稍候");
        ASSERT_EQ(tipText(), "稍候");
        sim().http().releaseStalls();
        // Every stall must be released and its reply handled before the tip is checked.
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 0 && repliesHandled(); }));
        EXPECT_EQ(tipText(), "");
        ASSERT_NO_FATAL_FAILURE(leaveClass());
    }
}

TEST_F(ResourceBoardTest, AFolderShowsItsRowsOnlyWhileExpandedAndItsHeaderTurnsIt)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    selectPane("我的资源");
    ASSERT_TRUE(waitForRequestsTo(ResourceBoard::kMyPath, 1));
    auto mine = requestsTo(ResourceBoard::kMyPath)[0];
    // The own list sends only id and the page fields, with no subject fields, and still carries
    // the session header.
    EXPECT_EQ(mine.fieldNames(), (std::vector<std::string>{"id", "pageOffset", "pageSize"}));
    EXPECT_EQ(mine.header("sessionId"), "s-7");
    ASSERT_TRUE(pumpUntil([&] { return board().arrayMy().count() == 3; }));

    TableView& table = *board().table2();
    // The header's last subview is read as the arrow image; the lambda returns an empty name when
    // it is not an image view or has no image.
    auto arrowOf = [&](int section) {
        auto header = board().viewForHeader(table, section);
        auto* arrow = dynamic_cast<ImageView*>(header->subviews().back().get());
        return arrow && arrow->image() ? arrow->image()->name() : std::string();
    };
    // Expanded, not expanded, no value: only the first shows its rows.
    EXPECT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ(table.numberOfRows(0), 2);
    EXPECT_EQ(table.numberOfRows(1), 0);
    EXPECT_EQ(table.numberOfRows(2), 0);
    EXPECT_EQ(arrowOf(0), "arrow_down");
    EXPECT_EQ(arrowOf(1), "arrow_up");
    EXPECT_EQ(board().heightForHeader(table, 1), 44.0);

    // Layout before the tap gives the header label a frame for the tap to hit.
    Window::layoutAll();
    tap(*findText("视频"));
    Window::layoutAll();
    EXPECT_EQ(table.numberOfRows(2), 1);
    EXPECT_EQ(arrowOf(2), "arrow_down");
    // Turning a folder writes a boolean expand into the board's own record, so the state lives in
    // the list data.
    EXPECT_TRUE(board().arrayMy()[2]["expand"].isBool());
    ASSERT_NE(findText("微课"), nullptr);
    // Tapping an open folder's header collapses it, and its rows' texts leave the screen.
    tap(*findText("常用课件"));
    Window::layoutAll();
    EXPECT_EQ(table.numberOfRows(0), 0);
    EXPECT_EQ(arrowOf(0), "arrow_up");
    EXPECT_EQ(findText("极限的定义"), nullptr);
    // Asked once: a folder tap works on what came.
    EXPECT_EQ(requestsTo(ResourceBoard::kMyPath).size(), 1u);
}

TEST_F(ResourceBoardTest, RowsShowTheirTypeIconOrTheSlideIcon)
{
    // Only the six exact lowercase types get their own icon; anything else, including "png", an
    // empty type and uppercase "PDF", falls back to "ppt".
    for (auto [type, icon] : std::vector<std::pair<std::string, std::string>>{
             {"pdf", "pdf"}, {"mp4", "mp4"}, {"ppt", "ppt"}, {"mp3", "mp3"}, {"word", "word"}, {"xls", "xls"},
             {"png", "ppt"}, {"", "ppt"}, {"PDF", "ppt"}})
        EXPECT_EQ(ResourceBoard::iconName(type), icon) << type;
}

TEST_F(ResourceBoardTest, ADocumentIsShownInClassThenDownloadedOpenedAndReportedPageByPage)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    const std::string address = schoolUrl() + "files/course/reading-12.pdf";
    // The cache entry is removed so the tap has to download the file.
    KeyFileCache::shared().remove(md5Hex(address));
    const size_t before = resourceMessages().size();
    tapRow("第三章 导数的应用");
    EXPECT_EQ(tipText(), ResourceBoard::kLoadingTip);
    // Pumping until either a reader or an alert appears turns a failed download into an assertion
    // rather than a hang.
    ASSERT_TRUE(pumpUntil([&] { return shownReader() != nullptr || shownAlert() != nullptr; }));
    ASSERT_NE(shownReader(), nullptr);
    EXPECT_EQ(tipText(), "");
    // The downloaded file stays cached after one request.
    EXPECT_TRUE(cached(address));
    EXPECT_EQ(requestsTo("files/course/reading-12.pdf").size(), 1u);

    // The points request: scheduleId and teaId, no session.
    ASSERT_TRUE(waitForRequestsTo(ResourceBoard::kGoldPath, 1));
    // The points request is a GET carrying the schedule and teacher ids, without the session
    // header.
    auto gold = requestsTo(ResourceBoard::kGoldPath)[0];
    EXPECT_EQ(gold.method, "GET");
    EXPECT_EQ(gold.field("scheduleId"), "12");
    EXPECT_EQ(gold.field("teaId"), "7");
    EXPECT_FALSE(gold.hasHeader("sessionId"));

    // At the tap "1" as text; once shown, the page as a number from the timer.
    advance(BoardStack::kPushDuration);
    auto sent = waitForMessages(before + 2);
    ASSERT_EQ(sent.size(), before + 2);
    // The tap's message carries pageNo as the text "1" with KEEPALIVE "0", while the timer's
    // carries the number 1 with "1". Value("1") and Value(1) differ, so the type is checked too.
    EXPECT_EQ(sent[before]["STATUS"].toText(), "0");
    EXPECT_EQ(sent[before]["SUBJECT"]["name"].toText(), "第三章 导数的应用");
    EXPECT_EQ(sent[before]["SUBJECT"]["pageNo"], Value("1"));
    EXPECT_EQ(sent[before]["SUBJECT"]["KEEPALIVE"], Value("0"));
    EXPECT_EQ(sent[before + 1]["SUBJECT"]["pageNo"], Value(1));
    EXPECT_EQ(sent[before + 1]["SUBJECT"]["KEEPALIVE"], Value("1"));
    // The page shares the list's record.
    const Value& selected = board().dictSelResource();
    EXPECT_TRUE(selected.sameObject(board().arrayClass()[2]));
    EXPECT_TRUE(shownReader()->dicSource()["SUBJECT"].sameObject(selected));

    // A page turn, then the timer 30 s later.
    board().showCurrentPage(2, false);
    sent = waitForMessages(before + 3);
    EXPECT_EQ(sent.back()["SUBJECT"]["pageNo"], Value(2));
    EXPECT_EQ(sent.back()["SUBJECT"]["KEEPALIVE"], Value("0"));
    advance(ReaderViewController::kReportInterval);
    sent = waitForMessages(before + 4);
    EXPECT_EQ(sent.back()["SUBJECT"]["KEEPALIVE"], Value("1"));

    // A whiteboard stroke rides on the resource message with the current page.
    tap(*shownReader()->openBtn());
    advance(1);
    UserInput::tap({120.5, 88});
    advance(0.5);
    sent = waitForMessages(before + 5);
    EXPECT_EQ(sent.back()["FLAG"].toText(), "2");
    EXPECT_TRUE(sent.back()["INFO"].isDict());
    EXPECT_EQ(sent.back()["SUBJECT"]["pageNo"], Value(shownReader()->currentPage()));
}

TEST_F(ResourceBoardTest, ACachedDocumentOpensWithoutADownloadAndStillSendsPageOneFirst)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    const std::string address = schoolUrl() + "files/course/reading-12.pdf";
    std::ifstream in(std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/reading-12.pdf", std::ios::binary);
    // The real PDF is seeded under the md5 of its address, the same key the download test checks.
    ASSERT_TRUE(KeyFileCache::shared().set(md5Hex(address), std::string(std::istreambuf_iterator<char>(in), {})));
    const size_t before = resourceMessages().size();
    tapRow("第三章 导数的应用");
    // A cached file opens with no loading tip.
    EXPECT_EQ(tipText(), "");
    // The file opens off the run loop; the reader is pushed once it is open.
    ASSERT_TRUE(pumpUntil([&] {
        advance(BoardStack::kPushDuration);
        return shownReader() != nullptr;
    }));
    auto sent = waitForMessages(before + 2);
    EXPECT_EQ(sent[before]["SUBJECT"]["pageNo"], Value("1"));
    EXPECT_EQ(sent[before + 1]["SUBJECT"]["KEEPALIVE"], Value("1"));
    // Even after more pumping, a cached file never triggers a download request.
    pumpFor();
    EXPECT_TRUE(requestsTo("files/course/reading-12.pdf").empty());
}

// A cached course PDF that no longer opens (cut short, overwritten, emptied) shows nothing and
// leaves the cache: the next tap downloads it again.
TEST_F(ResourceBoardTest, ADamagedCachedPdfLeavesTheCacheAndTheNextTapDownloadsIt)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    const std::string path = "files/course/reading-12.pdf";
    const std::string address = schoolUrl() + path;
    std::ifstream in(std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/reading-12.pdf", std::ios::binary);
    const std::string pdf(std::istreambuf_iterator<char>(in), {});
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Half the file, same-length filler bytes, and no bytes at all: each is a file that no longer
    // opens.
    const Case cases[] = {
        {"cut to half", pdf.substr(0, pdf.size() / 2)},
        {"garbage", std::string(pdf.size(), '\x5a')},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(KeyFileCache::shared().set(md5Hex(address), c.bytes));
        const size_t asked = requestsTo(path).size();
        tapRow("第三章 导数的应用");
        // The first tap only drops the bad entry, and shows no reader, no alert and no download.
        ASSERT_TRUE(pumpUntil([&] { return !cached(address); }));
        advance(BoardStack::kPushDuration);
        EXPECT_EQ(shownReader(), nullptr);
        EXPECT_EQ(shownAlert(), nullptr);
        EXPECT_EQ(requestsTo(path).size(), asked);
        // The tap after that downloads afresh and opens the reader.
        tapRow("第三章 导数的应用");
        ASSERT_TRUE(waitForRequestsTo(path, asked + 1));
        ASSERT_TRUE(pumpUntil([&] {
            advance(BoardStack::kPushDuration);
            return shownReader() != nullptr;
        }));
        // The reader is popped so the next case taps the row on the board again.
        Navigation::classStack()->pop(false);
        advance(BoardStack::kPushDuration);
    }
}

TEST_F(ResourceBoardTest, AFailedDownloadAlertsAndCachesNothingAPageThatIsNoDocumentOpensNothingAndLeavesTheCache)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> script;
        bool alert;
    };
    // 404 and a dropped connection alert. An HTML page under a PDF address alerts nothing and
    // still leaves no cache entry, and always() makes every request get that page.
    const Case cases[] = {
        {"404", [&](const std::string& path) { replyStatus(path, 404); }, true},
        {"dropped", [&](const std::string& path) { dropConnection(path); }, true},
        {"html", [&](const std::string& path) {
             sim().http().script(path, SimScript::replyWith(SimReply::text("<html><body>维护中</body></html>")).always());
         }, false},
    };
    // Each case gets its own row and address, so request counts and cache checks do not mix
    // between cases.
    Value rows = Value::array();
    for (const Case& c : cases)
        rows.append(resource(std::string("讲义-") + c.name, "pdf", schoolUrl() + "files/missing/" + c.name + ".pdf"));
    startApp();
    // The lesson list is replaced by these rows before entry.
    reply(ResourceBoard::kClassPath, okList(rows));
    ASSERT_NO_FATAL_FAILURE(startInClass(false));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("files/missing/") + c.name + ".pdf";
        const std::string address = schoolUrl() + path;
        c.script(path);
        const size_t messages = resourceMessages().size();
        tapRow(std::string("讲义-") + c.name);
        EXPECT_EQ(tipText(), ResourceBoard::kLoadingTip);
        ASSERT_TRUE(waitForRequestsTo(path, 1));
        // The tip going away marks the end of the download attempt.
        ASSERT_TRUE(pumpUntil([&] { return tipText().empty(); }));
        // A failed tap still sends exactly one resource message.
        EXPECT_EQ(waitForMessages(messages + 1).size(), messages + 1);
        EXPECT_EQ(shownAlert() != nullptr, c.alert);
        // A page that is no document, under a PDF's type, is a damaged download: it leaves the cache.
        EXPECT_TRUE(pumpUntil([&] { return !cached(address); }));
        advance(BoardStack::kPushDuration);
        EXPECT_EQ(shownReader(), nullptr);
        // The HTML case ends here because it has no alert to close.
        if (!c.alert) continue;
        EXPECT_EQ(alertMessage(), ResourceDownload::kFailureAlert);
        EXPECT_EQ(alertButtons(), (std::vector<std::string>{"确定"}));
        pressAlertButton("确定");
        // The next tap downloads again.
        const size_t asked = requestsTo(path).size();
        tapRow(std::string("讲义-") + c.name);
        ASSERT_TRUE(waitForRequestsTo(path, asked + 1));
        ASSERT_TRUE(pumpUntil([&] { return shownAlert() != nullptr; }));
        pressAlertButton("确定");
        // The second tap's message must be in before the next case counts.
        EXPECT_EQ(waitForMessages(messages + 2).size(), messages + 2);
        sim().http().clearScripts();
    }
}

TEST_F(ResourceBoardTest, ASecondTapReplacesTheRunningDownload)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    const char* first = "files/course/lesson-1.pdf";
    const char* second = "files/course/reading-12.pdf";
    // Both files are uncached, so each tap has to download.
    KeyFileCache::shared().remove(md5Hex(schoolUrl() + first));
    KeyFileCache::shared().remove(md5Hex(schoolUrl() + second));
    sim().http().script(first, SimScript::stalled());
    // The loading tip's mask keeps a finger out; the board replaces its download all the same.
    tapRow("函数与极限");
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(first) == 1; }));
    // The row is chosen through didSelectRow because the loading mask stops taps; row 2 of section
    // 0 is the reading-12 document.
    board().didSelectRow(*board().table1(), {0, 2});
    // The first download's reply comes after it was replaced, and it is neither cached nor opened.
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return shownReader() != nullptr; }));
    pumpFor();
    EXPECT_FALSE(cached(schoolUrl() + first));
    EXPECT_TRUE(cached(schoolUrl() + second));
    EXPECT_EQ(board().dictSelResource()["name"].toText(), "第三章 导数的应用");
}

TEST_F(ResourceBoardTest, MediaGoesToTheMoviePlayerWithTheRowAsListedAlsoWithTheLinkDown)
{
    ASSERT_NO_FATAL_FAILURE(startInClass());
    struct Case {
        const char* name;
        const char* address;
        bool linkDown;
    };
    const Case cases[] = {{"例题讲解", "files/media/sync.mp4", false},
                          {"课文朗读", "files/media/tone.mp3", false},
                          {"例题讲解", "files/media/sync.mp4", true},
                          {"课文朗读", "files/media/tone.mp3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.linkDown ? " down" : ""));
        // With the classroom link stopped, media still plays but its message is not checked.
        if (c.linkDown) classroom().stop();
        const size_t messages = resourceMessages().size();
        const size_t played = movies->played.size();
        tapRow(c.name);
        EXPECT_EQ(tipText(), "");
        // The player is called at once on the tap, with no loading tip and no download.
        ASSERT_EQ(movies->played.size(), played + 1);
        EXPECT_EQ(movies->played.back(), schoolUrl() + c.address);
        EXPECT_EQ(movies->presenters.back(), ListenMainBoard::sharedInstance().get());
        // Media leaves no selected resource, unlike documents.
        EXPECT_TRUE(board().dictSelResource().isAbsent());
        if (c.linkDown) continue;
        auto sent = waitForMessages(messages + 1);
        EXPECT_EQ(sent.back()["SUBJECT"]["name"].toText(), c.name);
        // Media messages carry neither pageNo nor KEEPALIVE, and no list row gains pageNo.
        EXPECT_FALSE(sent.back()["SUBJECT"].has("pageNo"));
        EXPECT_FALSE(sent.back()["SUBJECT"].has("KEEPALIVE"));
        for (const Value& row : board().arrayClass().elements()) EXPECT_FALSE(row.has("pageNo")) << row["name"].toText();
    }
    // After all cases, the visible screen is still the main board.
    EXPECT_EQ(visibleScreen(), ListenMainBoard::sharedInstance().get());
}

TEST(MovieOpenerTest, PlaysOnlyWebAddresses)
{
    auto movies = std::make_shared<RecordingMovieOpener>();
    MovieOpener::setShared(movies);
    // Only http and https, in any case, with a well-formed host are played. The file scheme, an
    // empty address and a host with a space are refused, so exactly two are played.
    for (auto [address, playable] : std::vector<std::pair<std::string, bool>>{{"http://127.0.0.1:9/a.mp4", true},
                                                                             {"HTTPS://127.0.0.1:9/a.mp3", true},
                                                                             {"file:///etc/passwd", false},
                                                                             {"", false},
                                                                             {"http://a b/c.mp4", false}})
        EXPECT_EQ(MovieOpener::open(address, nullptr), playable) << address;
    EXPECT_EQ(movies->played.size(), 2u);
    // The shared opener is cleared so later tests do not record into this one.
    MovieOpener::setShared(nullptr);
}

namespace {

class CountingDelegate : public Responder, public ResourceDownloadDelegate {
public:
    explicit CountingDelegate(std::vector<std::string>* calls) : calls_(calls) {}
    void downloadSuccess(const std::string& address) override { calls_->push_back(address); }

private:
    std::vector<std::string>* calls_;   // outside the delegate, so a call after its death would show
};

}  // namespace

TEST_F(ResourceBoardTest, ADownloadReplacesTheCachedFileAndTellsOnlyADelegateStillThere)
{
    const std::string address = schoolUrl() + "files/course/lesson-2.pdf";
    std::ifstream in(std::string(SCHOOL_SIM_GENERATED_DIR) + "/course/lesson-2.pdf", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    for (bool delegateGone : {false, true}) {
        SCOPED_TRACE(delegateGone ? "gone" : "kept");
        // Older bytes are cached first, to show that the download replaces them.
        ASSERT_TRUE(KeyFileCache::shared().set(md5Hex(address), std::string("an older file")));
        std::vector<std::string> calls;
        auto delegate = make<CountingDelegate>(&calls);
        // A loading tip is put up beforehand, and the finished download must take it down.
        ToastCenter::shared().showLoading(ResourceBoard::kLoadingTip);
        ResourceDownload download;
        download.setDelegate(delegate.get());
        download.downloadResource(address);
        // The address is recorded as soon as the download starts.
        EXPECT_EQ(download.strResource(), address);
        // The delegate is destroyed while the download runs; the calls vector outlives it, so a
        // call to the dead delegate would still be recorded.
        if (delegateGone) delegate.reset();
        ASSERT_TRUE(pumpUntil([&] { return !download.isDownloading(); }));
        EXPECT_EQ(calls, delegateGone ? std::vector<std::string>{} : std::vector<std::string>{address});
        // Read back within the download byte limit, the cache holds the new file.
        EXPECT_EQ(KeyFileCache::shared().get(md5Hex(address), platform::TransferLimits::kDownloadBytes), bytes);
        EXPECT_EQ(tipText(), "");
        EXPECT_EQ(shownAlert(), nullptr);
    }
}
