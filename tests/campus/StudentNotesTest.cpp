/*
 * Tests the notes list on the student home page board. The tests cover when notes are asked for at
 * all, paging by pageOffset, refreshes that replace the list and loads that append to it, replies
 * that arrive after a later request and must be dropped, row heights stored as text, and the
 * picture, praise, delete, comment and row actions. openWithNotes() scripts the first page's reply
 * and opens a friend's public page. ids() reads the note ids from the board's array, and
 * lastOffset() reads the pageOffset of the most recent notes request. Stale-reply tests hold a
 * reply back with stallReply, send a second request, then release the first and check it changed
 * nothing.
 */
#include "campus/CampusHarness.h"

#include "campus/StudentHomePageBoard.h"
#include "core/ZoPhotoBrowser.h"
#include "messaging/CommentListBoard.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "timetable/ClassNoteCell.h"
#include "timetable/CourseNoteBoard.h"

using namespace platform;

namespace {

using Board = StudentHomePageBoard;
// The notes endpoint path, used both to script replies and to count the requests sent.
constexpr const char* kNotes = Board::kNotesPath;

Value studentNote(int id, int author, bool voice = false)
{
    // A voice note gets 400 characters of content and a voice URL, which gives it a different row
    // height from a text note. praiseNum goes in as text "4", which the praise tests expect to
    // rise as text.
    return Value::dict({{"id", id},
                        {"userId", author},
                        {"userNickName", "用户"},
                        {"courseId", 31},
                        {"courseName", "高等数学"},
                        {"createDate", ""},
                        {"content", voice ? std::string(400, 'x') : "笔记" + std::to_string(id)},
                        {"voiceRecordUrl", voice ? "http://127.0.0.1:1/v.amr" : ""},
                        {"praiseNum", "4"},
                        {"commentNum", 1}});
}

Value page(int first, int count, int author = 22)
{
    Value list = Value::array();
    for (int id = first; id < first + count; ++id) list.append(studentNote(id, author));
    return list;
}

class StudentNotesTest : public CampusHarness {
protected:
    // By default the page opens in friend mode, so that only the user's noteAuth decides whether
    // notes are loaded.
    Board& open(Value user, int mode = Board::kModeFriend)
    {
        board = make<Board>();
        board->setDictUser(std::move(user));
        board->setType(mode);
        stack = showScreen(make<ViewController>());
        stack->push(board, false);
        Window::layoutAll();
        return *board;
    }
    // A friend's public page with its first page of notes answered.
    Board& openWithNotes(const Value& first, int userId = 22)
    {
        // The reply is scripted before opening because the first page is requested as the board
        // opens.
        reply(kNotes, envelope(0, first));
        open(Value::dict({{"id", userId}, {"nickName", "王同学"}, {"friendStatus", 1}, {"noteAuth", "1"}}));
        EXPECT_TRUE(waitForRequestsTo(kNotes, 1));
        return *board;
    }
    std::vector<long long> ids() const
    {
        std::vector<long long> out;
        for (size_t i = 0; i < board->arrayNotes().count(); ++i) out.push_back(board->arrayNotes().at(i)["id"].toInt());
        return out;
    }
    std::string lastOffset() const { return formFieldOf(requestsTo(kNotes).back(), "pageOffset"); }
    ClassNoteCell* row(int r) const
    {
        // Lays out first so that the table has cells for the current data; the cast gives null for
        // a row that is not on screen.
        Window::layoutAll();
        return dynamic_cast<ClassNoteCell*>(board->myTableView->cellForRow(IndexPath{0, r}));
    }

    std::shared_ptr<Board> board;
    BoardStack* stack = nullptr;
};

// Consecutive ids from first, for example range(1, 3) gives {1, 2, 3}.
std::vector<long long> range(long long first, long long count)
{
    std::vector<long long> out;
    for (long long id = first; id < first + count; ++id) out.push_back(id);
    return out;
}

TEST_F(StudentNotesTest, PrivateNotesOfAnotherUserAreNeitherAskedForNorLoaded)
{
    struct Case {
        int friendStatus;
        const char* alert;
    } cases[] = {{1, "该好友未公开笔记"}, {0, "该用户未公开笔记"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        // With noteAuth "0" on another user's page, the alert text depends on friendStatus; no
        // refresher or loader is created and no notes request ever goes.
        open(Value::dict({{"id", 22}, {"friendStatus", c.friendStatus}, {"noteAuth", "0"}}));
        EXPECT_EQ(alertMessage(), c.alert);
        EXPECT_EQ(board->refresher(), nullptr);
        EXPECT_EQ(board->loader(), nullptr);
        AlertView::dismissAll();
    }
    pumpFor();
    EXPECT_TRUE(requestsTo(kNotes).empty());
}

TEST_F(StudentNotesTest, OnesOwnPageListsPrivateNotesAndOffersDeleteOnOwnNotesOnly)
{
    Value notes = page(1, 2, 7);
    notes.append(studentNote(3, 22));
    reply(kNotes, envelope(0, notes));
    // On one's own page (mode 0, id "7"), the notes are loaded although noteAuth is "0".
    open(Value::dict({{"id", "7"}, {"noteAuth", "0"}}), 0);
    ASSERT_TRUE(waitForRequestsTo(kNotes, 1));
    auto sent = requestsTo(kNotes)[0];
    EXPECT_EQ(names(sent), (std::vector<std::string>{"id", "pageOffset", "pageSize", "userId"}));
    EXPECT_EQ(formFieldOf(sent, "pageSize"), "10");
    EXPECT_EQ(formFieldOf(sent, "userId"), "7");
    EXPECT_EQ(ids(), (std::vector<long long>{1, 2, 3}));
    EXPECT_FALSE(row(0)->del()->isHidden());
    // Delete shows on notes whose userId is 7 (the own id) and is hidden on the note by user 22.
    EXPECT_TRUE(row(2)->del()->isHidden());
}

TEST_F(StudentNotesTest, HeightsAreStoredAsTextForEveryNoteAndOnlyReadByTheRows)
{
    Value notes = Value::array({studentNote(1, 22, true), studentNote(2, 22)});
    openWithNotes(notes);
    // Heights are stored as "%f" text; the voice note's height is 126.000000.
    EXPECT_EQ(board->arrayNotes().at(size_t{0})["height"].toText(), "126.000000");
    const Value second = board->arrayNotes().at(size_t{1});
    char expected[64];
    std::snprintf(expected, sizeof expected, "%f", ClassNoteCell::rowHeight(second));
    EXPECT_EQ(second["height"].toText(), expected);

    // Overwriting the stored text changes the row height, so rows read the stored value and do not
    // measure again.
    second.set("height", "300.5");
    board->myTableView->reloadData();
    Window::layoutAll();
    EXPECT_DOUBLE_EQ(board->heightForRow(*board->myTableView, IndexPath{0, 1}).value(), 300.5);

    // A further page rewrites every loaded note's height.
    reply(kNotes, envelope(0, page(11, 1)));
    board->more();
    ASSERT_TRUE(waitForRequestsTo(kNotes, 2));
    // Loading a further page puts back the measured value over the 300.5 written above, and the
    // new note gets a height too.
    EXPECT_EQ(second["height"].toText(), expected);
    EXPECT_FALSE(board->arrayNotes().at(size_t{2})["height"].toText().empty());
}

TEST_F(StudentNotesTest, PagesAppendARefreshReplacesAndADroppedLoadAsksItsPageAgain)
{
    openWithNotes(page(1, 10));
    reply(kNotes, envelope(0, page(11, 10)));
    board->more();
    ASSERT_TRUE(waitForRequestsTo(kNotes, 2));
    // The offset counts in pages of 10: the second page asks for offset 10.
    EXPECT_EQ(lastOffset(), "10");
    EXPECT_EQ(ids(), range(1, 20));

    reply(kNotes, envelope(2));
    board->more();
    ASSERT_TRUE(waitForRequestsTo(kNotes, 3));
    // A status-2 reply appends nothing and shows the "no more" tip, but the next load still moves
    // on to offset 30.
    EXPECT_EQ(lastOffset(), "20");
    EXPECT_EQ(tipText(), "没有更多查询结果");
    EXPECT_EQ(ids(), range(1, 20));

    dropConnection(kNotes);
    board->more();
    ASSERT_TRUE(waitForRequestsTo(kNotes, 4));
    // A dropped load leaves its offset unused, so the following load asks for 30 again.
    EXPECT_EQ(lastOffset(), "30");
    AlertView::dismissAll();
    // Removes the dropped-connection script so that the reply below answers the next load.
    sim().http().clearScripts();
    reply(kNotes, envelope(0, page(31, 2)));
    board->more();
    ASSERT_TRUE(pumpUntil([&] { return ids().size() == 22; }));
    EXPECT_EQ(lastOffset(), "30");

    reply(kNotes, envelope(0, page(101, 3)));
    board->refresh();
    ASSERT_TRUE(pumpUntil([&] { return ids().size() == 3; }));
    // A refresh goes back to offset 0 and replaces the list, leaving only notes 101 to 103.
    EXPECT_EQ(lastOffset(), "0");
    EXPECT_EQ(ids(), range(101, 3));
}

TEST_F(StudentNotesTest, ARefreshAnsweredAfterALaterLoadMoreIsNotApplied)
{
    openWithNotes(page(1, 10));
    stallReply(kNotes, envelope(0, page(201, 10)));
    board->refresh();
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    reply(kNotes, envelope(0, page(11, 10)));
    board->more();
    ASSERT_TRUE(pumpUntil([&] { return ids().size() == 20; }));
    // The refresh is released only after the load-more has been applied, and its reply must not
    // replace the list.
    releaseAndWait(kNotes, 3);
    EXPECT_EQ(ids(), range(1, 20));
}

TEST_F(StudentNotesTest, ALoadMoreThatFailsOrIsRefusedAsksItsPageAgain)
{
    openWithNotes(page(1, 10));
    struct Case {
        const char* name;
        bool dropped;
        int status;
    } cases[] = {{"dropped", true, 0}, {"refused", false, 1}, {"no JSON object", false, -1}};
    size_t sent = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dropped)
            dropConnection(kNotes);
        else if (c.status < 0)
            replyText(kNotes, "null");
        else
            reply(kNotes, envelope(c.status));
        board->more();
        ASSERT_TRUE(waitForRequestsTo(kNotes, ++sent));
        EXPECT_EQ(lastOffset(), "10");
        EXPECT_EQ(ids(), range(1, 10));
        AlertView::dismissAll();
        // Lets the failure's alert and tip close before the next case.
        advance(2);
        sim().http().clearScripts();
    }
    reply(kNotes, envelope(0, page(11, 10)));
    board->more();
    ASSERT_TRUE(waitForRequestsTo(kNotes, ++sent));
    EXPECT_EQ(lastOffset(), "10");
    EXPECT_EQ(ids(), range(1, 20));
}

TEST_F(StudentNotesTest, ALoadMoreAnsweredAfterALaterRefreshIsNotApplied)
{
    openWithNotes(page(1, 10));
    stallReply(kNotes, envelope(0, page(11, 10)));
    board->more();
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    reply(kNotes, envelope(0, page(101, 4)));
    board->refresh();
    ASSERT_TRUE(pumpUntil([&] { return ids().size() == 4; }));
    // Releases the load-more that was sent before the refresh; its notes 11 to 20 must not be
    // appended.
    releaseAndWait(kNotes, 3);
    EXPECT_EQ(ids(), range(101, 4));
    // The next bottom load follows the refresh.
    reply(kNotes, envelope(0, page(111, 2)));
    board->more();
    ASSERT_TRUE(waitForRequestsTo(kNotes, 4));
    // After the refresh, the next load asks for offset 10 although only four notes are held.
    EXPECT_EQ(lastOffset(), "10");
}

TEST_F(StudentNotesTest, APictureTapShowsTheNotesPicturesFromTheTappedOne)
{
    Value pictured = studentNote(1, 22);
    Value pics = Value::array();
    for (int i = 0; i < 4; ++i) pics.append(Value::dict({{"url", "http://127.0.0.1:1/p" + std::to_string(i) + ".png"}}));
    pictured.set("pics", pics);
    openWithNotes(Value::array({pictured}));
    // Taps the fourth of the note's four pictures.
    ImageView* photo = row(0)->photo(3);
    ASSERT_NE(photo, nullptr);
    tap(*photo);
    ZoPhotoBrowser* browser = rootChild<ZoPhotoBrowser>();
    ASSERT_NE(browser, nullptr);
    // The browser opens at the tapped picture's index, keeps all four in order, and links the
    // tapped image view as the source of picture 3.
    EXPECT_EQ(browser->currentPhotoIndex(), 3u);
    ASSERT_EQ(browser->photos().size(), 4u);
    EXPECT_EQ(browser->photos()[3]->srcImageView(), photo);
    EXPECT_EQ(browser->photos()[0]->url(), "http://127.0.0.1:1/p0.png");
    pumpFor();
}

TEST_F(StudentNotesTest, PraisesRaiseTheirOwnNoteOncePerReplyAndADoubleTapSendsOne)
{
    openWithNotes(page(1, 3));
    Value first = board->arrayNotes().at(size_t{0});
    Value second = board->arrayNotes().at(size_t{1});

    stallReply(Board::kPraisePath, envelope(0));
    stallReply(Board::kPraisePath, envelope(0));
    // The first praise comes from the cell's label and is held back; the second signal for the
    // same note must send nothing, so the count of held requests reaches 2 only through the second
    // note.
    row(0)->likeCount()->sendUISignal(Board::LIKE_NOTE(), first);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    board->sendUISignal(Board::LIKE_NOTE(), first);
    board->sendUISignal(Board::LIKE_NOTE(), second);
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 2; }));
    releaseAndWait(Board::kPraisePath, 2);
    // Each note's count rises by one per agreed reply, as text, from "4" to "5".
    EXPECT_EQ(first["praiseNum"].toText(), "5");
    EXPECT_EQ(second["praiseNum"].toText(), "5");
    EXPECT_EQ(formFieldOf(requestsTo(Board::kPraisePath)[0], "courseNoteId"), "1");

    reply(Board::kPraisePath, envelope(0));
    board->sendUISignal(Board::LIKE_NOTE(), first);
    ASSERT_TRUE(waitForRequestsTo(Board::kPraisePath, 3));
    EXPECT_EQ(first["praiseNum"].toText(), "6");
    // The next agreed praise takes the first note to "6" and redraws its row.
    EXPECT_EQ(row(0)->likeCount()->text().find("6") != std::string::npos, true);
}

TEST_F(StudentNotesTest, ADeleteRemovesTheNoteItWasSentForAfterConfirmation)
{
    openWithNotes(page(1, 3, 7));
    Value second = board->arrayNotes().at(size_t{1});
    // DEL_NOTE only asks for confirmation; the request goes when 删除 is pressed.
    board->sendUISignal(Board::DEL_NOTE(), second);
    EXPECT_EQ(alertMessage(), "您确认删除此笔记？");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"取消", "删除"}));
    stallReply(Board::kDeletePath, envelope(0));
    pressAlertButton("删除");
    ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 1; }));
    // Confirmed again while its delete is out: nothing more goes.
    board->sendUISignal(Board::DEL_CONFIRM(), second);
    pumpFor();
    EXPECT_EQ(requestsTo(Board::kDeletePath).size(), 1u);
    // Another note touched meanwhile takes the selection, not the reply.
    board->sendUISignal(Board::COMMENT(), board->arrayNotes().at(size_t{2}));
    advance(1);
    releaseAndWait(Board::kDeletePath, 1);
    EXPECT_EQ(formFieldOf(requestsTo(Board::kDeletePath)[0], "courseNoteId"), "2");
    EXPECT_EQ(ids(), (std::vector<long long>{1, 3}));
}

TEST_F(StudentNotesTest, ABodyThatIsNoJsonObjectChangesNoCountAndRemovesNoNote)
{
    openWithNotes(page(1, 2, 7));
    Value first = board->arrayNotes().at(size_t{0});
    replyText(Board::kPraisePath, "not json");
    board->sendUISignal(Board::LIKE_NOTE(), first);
    ASSERT_TRUE(waitForRequestsTo(Board::kPraisePath, 1));
    EXPECT_EQ(alertMessage(), "网络不给力，请检查网络");
    EXPECT_EQ(first["praiseNum"].toText(), "4");
    AlertView::dismissAll();
    replyText(Board::kDeletePath, "");
    // DEL_CONFIRM sends the delete at once without asking; an empty body removes nothing.
    board->sendUISignal(Board::DEL_CONFIRM(), first);
    ASSERT_TRUE(waitForRequestsTo(Board::kDeletePath, 1));
    EXPECT_EQ(ids(), (std::vector<long long>{1, 2}));
}

TEST_F(StudentNotesTest, ACommentCountChangedOnTheCommentScreenShowsOnReturn)
{
    openWithNotes(page(1, 1));
    Value first = board->arrayNotes().at(size_t{0});
    board->sendUISignal(Board::COMMENT(), first);
    advance(1);
    auto* comments = dynamic_cast<CommentListBoard*>(stack->topViewController());
    ASSERT_NE(comments, nullptr);
    // The comment screen gets the very note object from the list, so its changes show on return
    // without a reload.
    EXPECT_TRUE(comments->dictNote().sameObject(first));
    first.set("commentNum", 9);
    stack->pop(false);
    advance(1);
    EXPECT_NE(row(0)->comment()->text().find("9"), std::string::npos);
}

TEST_F(StudentNotesTest, ARowOpensItsCourseNotesFromTheHomePage)
{
    openWithNotes(page(1, 2));
    // Scripted because the course notes board asks for its list as soon as it opens.
    reply(CourseNoteBoard::kListPath, envelope(0, page(1, 2)));
    board->didSelectRow(*board->myTableView, IndexPath{0, 1});
    advance(1);
    auto* notes = dynamic_cast<CourseNoteBoard*>(stack->topViewController());
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isUserHomePageEnter());
    // The course notes board gets the same note object as the selected row and is flagged as
    // opened from a user's home page.
    EXPECT_TRUE(notes->dictCourseNote().sameObject(board->arrayNotes().at(size_t{1})));
}

}  // namespace
