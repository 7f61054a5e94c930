/*
 * Checks CourseNoteBoard, the list of notes on one course, against a simulated HTTP server. It
 * covers the first request and header, bottom loads and pull-downs with their offsets, deleting
 * and praising a note, and a comment count changed on another screen. CourseNoteTest signs in, and
 * open() scripts the first page before it builds the board, because showing the board sends that
 * request. Each test likewise scripts a reply with reply() or stallReply() before the tap or call
 * that sends its request. State is read back through arrayNotes() and the visible ClassNoteCell
 * rows, and held replies are released later to make two requests answer in a chosen order.
 */
#include "timetable/ClassDetailTestSupport.h"

#include "SimScript.h"

#include "messaging/CommentListBoard.h"
#include "platform/base/JsonCodec.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "timetable/ClassNoteCell.h"
#include "timetable/CourseNoteBoard.h"

using namespace platform;
using namespace detail_test;

namespace {

// The board's own list path, so the test scripts and counts exactly the page requests the board
// sends.
constexpr const char* kCourseNotesPath = CourseNoteBoard::kListPath;

// Notes with ids from `first`, every third one the signed-in user's (7).
Value notePage(int first, int count)
{
    // Ids run from first to first + count - 1, and an id divisible by 3 gets author 7, the rest 8.
    // So notePage(1, 5) has authors 8, 8, 7, 8, 8. praiseNum is the text "4", which a successful
    // praise turns into "5".
    Value list = Value::array();
    for (int id = first; id < first + count; ++id) {
        Value n = note(id, id % 3 == 0 ? 7 : 8, "笔记" + std::to_string(id));
        n.set("courseName", "高等数学");
        n.set("courseId", 31);
        n.set("praiseNum", "4");
        list.append(n);
    }
    return list;
}

class CourseNoteTest : public DetailHarness {
protected:
    void SetUp() override
    {
        DetailHarness::SetUp();
        // Every test runs signed in, and the requests checked below carry id 7 whatever note
        // opened the board.
        signIn(true);
    }

    // The notes of the course of a note by that author, the first page answered with `first`.
    CourseNoteBoard& open(const Value& first, int authorId = 7, bool fromHomePage = true)
    {
        // Scripted before the board exists, because showing the board sends the first page request
        // at once.
        reply(kCourseNotesPath, first);
        Value opened = note(1, authorId);
        opened.set("courseName", "高等数学");
        opened.set("courseId", 31);
        // The opening note gives the courseId (31) sent with each page request and the courseName
        // shown in the header; its author and fromHomePage decide listTag.
        board = make<CourseNoteBoard>();
        board->setDictCourseNote(opened);
        board->setIsUserHomePageEnter(fromHomePage);
        showScreen(board);
        // Layout makes the board load, and exactly one page request must follow.
        Window::layoutAll();
        EXPECT_TRUE(waitForRequestsTo(kCourseNotesPath, 1));
        return *board;
    }
    void stallReply(const std::string& path, const Value& body)
    {
        // stallFirst holds the first request to this path in the simulator until releaseStalls, so
        // a later request can be answered first.
        sim().http().script(
            path, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(JsonCodec::serialize(body))).stallFirst());
    }
    // Lets the held replies go and waits until they were handled.
    void releaseAndWait(const std::string& path, size_t count)
    {
        sim().http().releaseStalls();
        // Waits until no reply is held before checking that `count` requests reached the path, so
        // the board has handled the held answers.
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 0; }));
        ASSERT_TRUE(waitForRequestsTo(path, count));
    }
    std::vector<long long> ids() const
    {
        std::vector<long long> out;
        // Ids in the board's own order, the order the rows show.
        for (size_t i = 0; i < board->arrayNotes().count(); ++i) out.push_back(board->arrayNotes().at(i)["id"].toInt());
        return out;
    }
    std::vector<ClassNoteCell*> rows() const
    {
        // Lays out first so visibleCells matches the current notes; any cell that is not a
        // ClassNoteCell is left out.
        Window::layoutAll();
        std::vector<ClassNoteCell*> cells;
        for (auto* cell : board->myTableView->visibleCells())
            if (auto* row = dynamic_cast<ClassNoteCell*>(cell)) cells.push_back(row);
        return cells;
    }
    // The count's label runs past the screen's edge: tapped at its left end.
    void tapLeftOf(View& view)
    {
        Window::layoutAll();
        Rect f = view.screenFrame();
        // Four points in from the left edge and halfway down keeps the tap on screen even though
        // the label's centre may not be.
        tap(Point{f.x + 4, f.y + f.height / 2});
    }
    // The pageOffset field of the most recent page request, as sent.
    std::string lastOffset() const { return fieldOf(requestsTo(kCourseNotesPath).back(), "pageOffset"); }

    std::shared_ptr<CourseNoteBoard> board;
};

// Consecutive ids, e.g. noteIdRange(1, 13) gives 1 to 13, matching the ids notePage pages add up
// to.
std::vector<long long> noteIdRange(long long first, long long count)
{
    std::vector<long long> out;
    for (long long id = first; id < first + count; ++id) out.push_back(id);
    return out;
}

TEST_F(CourseNoteTest, TheFirstRequestAsksForTheCoursesFirstPageWithTheTagOfItsOpener)
{
    // Tag 9531 only for a note by the user (author 7) opened from the home page; another author or
    // another entry point gives 9527. The request's id is 7 in all three cases, so it names the
    // signed-in user, not the author.
    struct Case {
        int authorId;
        bool fromHomePage;
        int tag;
    } cases[] = {{7, true, 9531}, {8, true, 9527}, {7, false, 9527}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authorId);
        // Cleared so that at(0) below is this case's request and not one left from an earlier
        // case.
        sim().http().clearRequests();
        open(ok(notePage(1, 3)), c.authorId, c.fromHomePage);
        EXPECT_EQ(board->listTag(), c.tag);
        auto request = requestsTo(kCourseNotesPath).at(0);
        std::vector<std::pair<std::string, std::string>> expected{
            {"id", "7"}, {"pageOffset", "0"}, {"pageSize", "10"}, {"courseId", "31"}};
        EXPECT_EQ(request.fields, expected);
        EXPECT_NE(viewWithText("我的笔记"), nullptr);
        // The course header is the board view's first subview: a full-width 320 by 50 label with
        // the course name.
        auto* header = dynamic_cast<Label*>(board->view()->subviews().at(0).get());
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->text(), "高等数学");
        EXPECT_EQ(header->frame(), (Rect{0, 0, 320, 50}));
        ASSERT_TRUE(pumpUntil([&] { return rows().size() == 3; }));
    }
}

TEST_F(CourseNoteTest, BottomLoadsAppendTheNextPageAndNoMoreShowsItsTipEachTime)
{
    // A full first page of 10 makes the next bottom load ask from offset 10.
    open(ok(notePage(1, 10)));
    ASSERT_TRUE(pumpUntil([&] { return board->arrayNotes().count() == 10; }));
    reply(kCourseNotesPath, ok(notePage(11, 3)));
    board->more();
    ASSERT_TRUE(waitForRequestsTo(kCourseNotesPath, 2));
    EXPECT_EQ(lastOffset(), "10");
    EXPECT_EQ(fieldOf(requestsTo(kCourseNotesPath).back(), "pageSize"), "10");
    // The second page's 3 notes join after the first 10, giving ids 1 to 13.
    EXPECT_EQ(ids(), noteIdRange(1, 13));

    for (int n = 3; n <= 4; ++n) {
        // Lets the previous tip go so the tip checked next comes from this load.
        advance(3);
        // A status 2 reply brings the no-more tip each time and leaves the 13 notes as they are.
        reply(kCourseNotesPath, status(2));
        board->more();
        ASSERT_TRUE(waitForRequestsTo(kCourseNotesPath, static_cast<size_t>(n)));
        EXPECT_EQ(tipText(), "没有更多查询结果");
    }
    // The offset still moves on by the page size at each bottom load, whatever came back: 10, then
    // 20, then 30.
    EXPECT_EQ(lastOffset(), "30");
    EXPECT_EQ(ids(), noteIdRange(1, 13));

    // A pull-down starts over and replaces the list.
    reply(kCourseNotesPath, ok(notePage(40, 2)));
    // A pull-down asks from offset 0 again, and its page replaces the list instead of joining it.
    board->refresh();
    ASSERT_TRUE(waitForRequestsTo(kCourseNotesPath, 5));
    EXPECT_EQ(lastOffset(), "0");
    EXPECT_EQ(ids(), noteIdRange(40, 2));
}

TEST_F(CourseNoteTest, AFailedBottomLoadIsAskedForAgain)
{
    // A dropped connection and a status 1 reply; in both cases the failed load must not move the
    // offset.
    struct Case {
        const char* name;
        std::function<void()> fail;
    } cases[] = {
        {"dropped", [this] { dropConnection(kCourseNotesPath); }},
        {"status 1", [this] { reply(kCourseNotesPath, status(1, "查询失败")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim().http().clearRequests();
        open(ok(notePage(1, 10)));
        c.fail();
        board->more();
        ASSERT_TRUE(waitForRequestsTo(kCourseNotesPath, 2));
        // Clears what the failure scripted so the retry meets only the page scripted below.
        sim().http().clearScripts();
        // A failure may leave an alert up; it is closed so later taps reach the board.
        if (shownAlert()) pressAlertButton("确定");
        advance(3);
        reply(kCourseNotesPath, ok(notePage(11, 2)));
        board->more();
        size_t sent = requestsTo(kCourseNotesPath).size();
        ASSERT_TRUE(waitForRequestsTo(kCourseNotesPath, sent));
        // The retry asks offset 10 again, the one the failed load used, and adds 11 and 12 to the
        // 10 notes.
        EXPECT_EQ(lastOffset(), "10");
        EXPECT_EQ(ids(), noteIdRange(1, 12));
    }
}

TEST_F(CourseNoteTest, APullDownWinsOverAnEarlierBottomLoadInEitherOrder)
{
    // Either the bottom load's answer or the pull-down's is held back; in both orders the list
    // must end as the pull-down's page.
    for (bool bottomFirst : {true, false}) {
        SCOPED_TRACE(bottomFirst);
        sim().http().clearRequests();
        open(ok(notePage(1, 10)));
        ASSERT_TRUE(pumpUntil([&] { return board->arrayNotes().count() == 10; }));
        // The bottom load's page, then the pull-down's; the one answered later is held back.
        if (bottomFirst) {
            reply(kCourseNotesPath, ok(notePage(11, 10)));
            stallReply(kCourseNotesPath, ok(notePage(50, 10)));
        } else {
            stallReply(kCourseNotesPath, ok(notePage(11, 10)));
            reply(kCourseNotesPath, ok(notePage(50, 10)));
        }
        // The two requests go over separate connections: the pull-down leaves only once the
        // bottom load has reached the simulator, so each meets the answer meant for it.
        board->more();
        ASSERT_TRUE(waitForRequestsTo(kCourseNotesPath, 2));
        // Third request: the opening load, the bottom load, then the pull-down.
        board->refresh();
        ASSERT_TRUE(waitForRequestsTo(kCourseNotesPath, 3));
        releaseAndWait(kCourseNotesPath, 3);
        // Only notes 50 to 59 remain. A bottom page answered after the pull-down is dropped, and
        // one answered before it is replaced.
        EXPECT_EQ(ids(), noteIdRange(50, 10));
        reply(kCourseNotesPath, status(2));
        board->more();
        ASSERT_TRUE(waitForRequestsTo(kCourseNotesPath, 4));
        // The next bottom load asks from 10, so the pull-down's reset holds and the stale bottom
        // page did not move the offset.
        EXPECT_EQ(lastOffset(), "10");
    }
}

TEST_F(CourseNoteTest, APullDownWithNoNotesEmptiesWithNoDataKeeps)
{
    open(ok(notePage(1, 4)));
    ASSERT_TRUE(pumpUntil([&] { return board->arrayNotes().count() == 4; }));
    // A status 2 reply to a pull-down keeps the four notes shown.
    reply(kCourseNotesPath, status(2));
    board->refresh();
    ASSERT_TRUE(waitForRequestsTo(kCourseNotesPath, 2));
    EXPECT_EQ(ids(), noteIdRange(1, 4));
    reply(kCourseNotesPath, ok(Value::array()));
    board->refresh();
    ASSERT_TRUE(waitForRequestsTo(kCourseNotesPath, 3));
    // A successful reply with an empty array clears both the notes and the visible rows.
    EXPECT_TRUE(ids().empty());
    EXPECT_TRUE(rows().empty());
}

TEST_F(CourseNoteTest, DeletingTheThirdOfFiveRemovesJustThatRow)
{
    open(ok(notePage(1, 5)));
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 5; }));
    ClassNoteCell& third = *rows().at(2);
    // Delete shows only on the user's notes; note 1, by author 8, hides it.
    ASSERT_FALSE(third.del()->isHidden());   // note 3 is the user's own
    EXPECT_TRUE(rows().at(0)->del()->isHidden());
    reply(CourseNoteBoard::kDeletePath, ok());
    tap(*third.del());
    ASSERT_TRUE(waitForRequestsTo(CourseNoteBoard::kDeletePath, 1));
    auto request = requestsTo(CourseNoteBoard::kDeletePath).at(0);
    // The signed-in user's id 7 and the note's own id, not its row index.
    std::vector<std::pair<std::string, std::string>> expected{{"id", "7"}, {"courseNoteId", "3"}};
    EXPECT_EQ(request.fields, expected);
    EXPECT_EQ(tipText(), "删除成功");
    // Only note 3 leaves, and the rest keep their order.
    EXPECT_EQ(ids(), (std::vector<long long>{1, 2, 4, 5}));
    EXPECT_EQ(rows().size(), 4u);
    reply(kCourseNotesPath, status(2));
    board->more();
    ASSERT_TRUE(waitForRequestsTo(kCourseNotesPath, 2));
    // The next page is still asked from offset 10, so a deletion does not pull the offset back.
    EXPECT_EQ(lastOffset(), "10");
}

TEST_F(CourseNoteTest, APraiseRaisesItsOwnNoteOnceAndIsNotSentTwiceWhileItRuns)
{
    open(ok(notePage(1, 5)));
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 5; }));
    // A double-tapped heart: one praise.
    stallReply(CourseNoteBoard::kPraisePath, ok());
    tap(*rows().at(0)->heart());
    tap(*rows().at(0)->heart());
    // Another note's praise, answered before the first; it leaves once the first is held, as
    // the two go over separate connections.
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(CourseNoteBoard::kPraisePath) == 1; }));
    reply(CourseNoteBoard::kPraisePath, ok());
    // The second note is praised through its count label instead of its heart.
    tapLeftOf(*rows().at(1)->likeCount());
    ASSERT_TRUE(waitForRequestsTo(CourseNoteBoard::kPraisePath, 2));
    // The second note goes from "4" to "5" on its own reply while the first still shows "4", so a
    // count changes only when that note's reply arrives.
    ASSERT_TRUE(pumpUntil([&] { return board->arrayNotes().at(1)["praiseNum"].toText() == "5"; }));
    EXPECT_EQ(board->arrayNotes().at(0)["praiseNum"].toText(), "4");
    // Two praise requests in all, one per note, despite the double tap.
    releaseAndWait(CourseNoteBoard::kPraisePath, 2);
    EXPECT_EQ(tipText(), "操作成功");
    auto praises = requestsTo(CourseNoteBoard::kPraisePath);
    EXPECT_EQ(fieldOf(praises[0], "courseNoteId"), "1");
    EXPECT_EQ(fieldOf(praises[1], "courseNoteId"), "2");
    EXPECT_EQ(board->arrayNotes().at(0)["praiseNum"].toText(), "5");
    EXPECT_EQ(board->arrayNotes().at(1)["praiseNum"].toText(), "5");
    EXPECT_EQ(rows().at(0)->likeCount()->text(), "5");

    // After its reply (and its tip) a note may be praised again.
    advance(3);
    reply(CourseNoteBoard::kPraisePath, ok());
    tap(*rows().at(0)->heart());
    ASSERT_TRUE(waitForRequestsTo(CourseNoteBoard::kPraisePath, 3));
    EXPECT_EQ(rows().at(0)->likeCount()->text(), "6");
}

TEST_F(CourseNoteTest, FailuresShowTheirMessagesAndChangeNothing)
{
    open(ok(notePage(1, 3)));
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 3; }));
    // A status 1 reply shows the server's message as the tip.
    reply(CourseNoteBoard::kPraisePath, status(1, "已经赞过了"));
    tap(*rows().at(0)->heart());
    ASSERT_TRUE(waitForRequestsTo(CourseNoteBoard::kPraisePath, 1));
    EXPECT_EQ(tipText(), "已经赞过了");
    advance(3);
    // The dropped delete shows the network alert, checked as message and title together.
    dropConnection(CourseNoteBoard::kDeletePath);
    tap(*rows().at(2)->del());
    ASSERT_TRUE(waitForRequestsTo(CourseNoteBoard::kDeletePath, 1));
    EXPECT_EQ(alertMessage() + alertTitle(), "网络不给力，请检查网络");
    // Neither failure changed the list or the first note's count of "4".
    EXPECT_EQ(ids(), noteIdRange(1, 3));
    EXPECT_EQ(board->arrayNotes().at(0)["praiseNum"].toText(), "4");
}

TEST_F(CourseNoteTest, ACommentCountChangedInTheCommentListShowsOnReturnWithoutARequest)
{
    open(ok(notePage(1, 3)));
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 3; }));
    // Notes from notePage carry no commentNum, so the row shows a count of 0.
    EXPECT_EQ(rows().at(1)->comment()->text(), "评论0");
    tap(*rows().at(1)->comment());
    auto* comments = screenInFront<CommentListBoard>();
    ASSERT_NE(comments, nullptr);
    EXPECT_EQ(comments->type(), CommentListBoard::kTypeCourseNote);
    // The comment list holds the very same note object as the board's array, so a change made
    // there is the board's change.
    ASSERT_TRUE(comments->dictNote().sameObject(board->arrayNotes().at(1)));
    // Raises the count through the comment list's note while the list is in front.
    comments->dictNote().set("commentNum", "2");
    pumpFor();
    topStack()->pop(false);
    ASSERT_EQ(screenInFront<CourseNoteBoard>(), board.get());
    EXPECT_EQ(rows().at(1)->comment()->text(), "评论2");
    // Returning shows the new count from the shared note; no second page request is sent.
    EXPECT_EQ(requestsTo(kCourseNotesPath).size(), 1u);
}

TEST_F(CourseNoteTest, TheScreenAsShown)
{
    Value notes = notePage(1, 3);
    // Four pictures on the first note and a voice recording on the second bring those layouts into
    // the picture.
    notes.at(0).set("pics", pics(4));
    notes.at(1).set("voiceRecordUrl", "http://127.0.0.1:1/voice/a.amr");
    notes.at(1).set("voiceRecordTime", 7);
    open(ok(notes));
    ASSERT_TRUE(pumpUntil([&] { return rows().size() == 3; }));
    // The rendered screen must pass snapshot against course-notes.png under dataDir.
    EXPECT_TRUE(snapshot(dataDir() + "/course-notes.png"));
}

}  // namespace
