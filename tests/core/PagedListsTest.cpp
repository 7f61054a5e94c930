/*
 * Drives four paged lists of the app against a signed-in simulated server and checks that a
 * load-more page held in flight is neither lost nor asked for twice. Each list is described by a
 * PagedList: open shows it and settles its first page, table and rows reach into the shown screen,
 * offset reads the offset asked for last, and otherReply makes the screen handle some unrelated
 * reply. The fixture keeps the pushed screen in screen_ so the accessors can cast it back. restart
 * shuts the app down and boots it again between lists, so each list starts on a freshly booted
 * app.
 */
#include "support/AppHarness.h"
#include "support/ReplyBodies.h"
#include "support/RequestFields.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"
#include "SimRequest.h"
#include "SimScript.h"

#include "campus/StudentHomePageBoard.h"
#include "core/EmojiTable.h"
#include "core/shell/MainBoard.h"
#include "platform/base/JsonCodec.h"
#include "platform/ui/BoardStack.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LoadMoreControl.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UiReset.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/Window.h"
#include "public/PublicAccountInfoListBoard.h"
#include "public/PublicBoard.h"
#include "public/PublicInfoView.h"
#include "public/PublicMsgComments.h"
#include "timetable/ClassNoteCell.h"
#include "timetable/CourseNoteBoard.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace platform;
using reply_bodies::ok;
using reply_bodies::status;
using request_fields::fieldOf;

namespace {

// Rows with ids from `first`, with what the note rows and the public-message rows read.
Value rowsFrom(int first, int count = 10)
{
    // Every row carries each key that either the note rows or the public-message rows read, so one
    // builder serves all four lists; only id varies, running from first to first + count - 1, e.g.
    // rowsFrom(11) gives ids 11 to 20.
    Value list = Value::array();
    for (int id = first; id < first + count; ++id)
        list.append(Value::dict({{"id", id},
                                 {"userId", 22},
                                 {"userNickName", "用户"},
                                 {"courseId", 31},
                                 {"courseName", "高等数学"},
                                 {"createDate", ""},
                                 {"content", "[微笑]"},
                                 {"praiseNum", "0"},
                                 {"commentNum", 0},
                                 {"publicOrgId", 2},
                                 {"publicOrgName", "摄影社"},
                                 {"pics", Value::array()},
                                 {"comments", Value::array()}}));
    return list;
}

// Gives first, first + 1, ..., first + count - 1, or nothing for a count of 0 or less; idRange(1,
// 20) is the ids two full pages should hold, in order.
std::vector<long long> idRange(long long first, long long count)
{
    std::vector<long long> out;
    for (long long id = first; id < first + count; ++id) out.push_back(id);
    return out;
}

// The four paged lists of the app, each shown the way the app shows it.
class PagedListsTest : public AppHarness {
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        // The bundle's emoji table is made the shared one only for the test's run; TearDown puts
        // an empty table back so later tests do not see it.
        EmojiTable::shared() = EmojiTable::fromBundle();
    }
    void TearDown() override
    {
        // The screen is released before the harness tears down, so it is not held past the app it
        // was pushed into.
        screen_.reset();
        AppHarness::TearDown();
        EmojiTable::shared() = EmojiTable();
    }
    void restart()
    {
        // The held screen is dropped before shutDown, then the interface state is reset and the
        // app booted again, so the next list in the loop starts with no screen of the previous
        // one.
        screen_.reset();
        shutDown();
        resetInterfaceState();
        boot();
    }

    // name labels failures through SCOPED_TRACE; listPath is the request path whose requests count
    // as pages.
    struct PagedList {
        const char* name;
        const char* listPath;
        // Shows the list; its first page is answered with rows 1-10.
        std::function<void()> open;
        // table, rows and offset are called afresh each time, because the screen they reach exists
        // only once open has run.
        std::function<TableView&()> table;
        std::function<const Value&()> rows;
        // The offset of the page the screen asked for last.
        std::function<int()> offset;
        // Has the screen send a request other than a page, and waits until its reply was handled.
        std::function<void()> otherReply;
    };

    // ---- showing ----

    void startSignedIn()
    {
        // Requests and scripts left over are cleared before signing in, so the request counts read
        // later belong to this list only.
        sim().http().clearRequests();
        sim().http().clearScripts();
        signIn();
        startApp();
    }
    template <class Screen>
    Screen& push(std::shared_ptr<Screen> screen)
    {
        // Keeps the screen in screen_ for shown(), pushes it without animation, then advances one
        // step and lays out every window so the table has its size before it is read.
        screen_ = screen;
        MainBoard::sharedInstance()->stack()->push(screen, false);
        advance(1);
        Window::layoutAll();
        return *screen;
    }
    // Fails the test, naming the path, unless the count of requests to path reaches count; an
    // ASSERT ends only the function it is in, which is why open is wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    void settle(const char* path, size_t count) { ASSERT_TRUE(waitForRequestsTo(path, count)) << path; }

    PublicInfoView& feed() const
    {
        // The feed is not a pushed screen: it lives on the main board's tab 3, the one open
        // selects, so it is reached through the tab router on every call.
        auto* board = dynamic_cast<PublicBoard*>(TabRouter::shared().screenFor(MainBoard::tabName(3)));
        return *board->viewPublicInfo();
    }
    template <class Screen>
    Screen& shown() const
    {
        // The caller must name the type that was pushed last.
        return *std::dynamic_pointer_cast<Screen>(screen_);
    }

    // ---- the user ----

    // A drag let go past the end of the list.
    void dragPastTheEnd(TableView& table)
    {
        Window::layoutAll();
        // Scrolls to the last screenful first: the offset is the content height less the view
        // height, clamped at 0, e.g. content 1000 tall in a view 400 tall gives 600.
        table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().height)}, false);
        Window::layoutAll();
        const Rect frame = table.screenFrame();
        // Along the rows' left edge, where nothing takes the touch for itself.
        const double x = frame.x + 8;
        // Drags upward from 80% to 30% of the table's height, so the finger lifts with the table
        // pulled past its end; the following advance lets the release be handled.
        UserInput::drag({x, frame.y + frame.height * 0.8}, {x, frame.y + frame.height * 0.3});
        advance(1);
    }
    void holdPage(const char* path, const Value& body)
    {
        // Scripts the next reply to path with body but stalls it at the server, so the page stays
        // in flight until releaseStalls.
        sim().http().script(path, schoolsim::SimScript::replyWith(schoolsim::SimReply::json(JsonCodec::serialize(body)))
                                      .stallFirst());
    }
    // The praise of a note list's first row.
    void praiseFirstRow(TableView& table, const char* praisePath)
    {
        // Scrolls back to the top so the first row's cell exists before it is looked up.
        table.setContentOffset({0, 0}, false);
        Window::layoutAll();
        auto* row = dynamic_cast<ClassNoteCell*>(table.cellForRow({0, 0}));
        ASSERT_NE(row, nullptr);
        // The praise reply is scripted before the heart is tapped, so the request finds it
        // waiting.
        reply(praisePath, ok());
        tap(*row->heart());
        settle(praisePath, 1);
        // The praise's tip and its mask go before the next drag.
        advance(3);
    }
    // A comment from the bar, refused by the server.
    void refusedComment(SignalTextView* field, View& sender, const std::string& sendSignal)
    {
        ASSERT_NE(field, nullptr);
        // Types a comment, scripts a status 1 reply for the comment path, then sends through the
        // given view's send signal; all the caller needs is a reply that is not a page.
        field->setText("好");
        reply(PublicMsgComments::kCommentPath, status(1));
        sender.sendUISignal(sendSignal);
        settle(PublicMsgComments::kCommentPath, 1);
    }

    // The screen pushed last; the feed pushes none and so leaves it empty.
    std::shared_ptr<ViewController> screen_;
};

// A load-more held at the server, any other reply of the screen meanwhile, a second drag: the
// held page still lands after the first, and the next load asks for the page after it.
TEST_F(PagedListsTest, APageOnItsWayIsNeitherSkippedNorDroppedWhateverElseTheScreenHears)
{
    const PagedList lists[] = {
        {"a course's notes", CourseNoteBoard::kListPath,
         [this] {
             startSignedIn();
             reply(CourseNoteBoard::kListPath, ok(rowsFrom(1)));
             auto board = make<CourseNoteBoard>();
             board->setDictCourseNote(Value::dict({{"courseName", "高等数学"}, {"courseId", 31}, {"userId", 22}}));
             push(board);
             settle(CourseNoteBoard::kListPath, 1);
         },
         [this]() -> TableView& { return *shown<CourseNoteBoard>().myTableView; },
         [this]() -> const Value& { return shown<CourseNoteBoard>().arrayNotes(); },
         [this] { return shown<CourseNoteBoard>().pageOffset(); },
         [this] { praiseFirstRow(*shown<CourseNoteBoard>().myTableView, CourseNoteBoard::kPraisePath); }},
        {"a user's notes", StudentHomePageBoard::kNotesPath,
         [this] {
             startSignedIn();
             reply(StudentHomePageBoard::kNotesPath, ok(rowsFrom(1)));
             auto page = make<StudentHomePageBoard>();
             page->setDictUser(Value::dict({{"id", 22}, {"nickName", "王同学"}, {"friendStatus", 1}, {"noteAuth", "1"}}));
             page->setType(StudentHomePageBoard::kModeFriend);
             push(page);
             settle(StudentHomePageBoard::kNotesPath, 1);
         },
         [this]() -> TableView& { return *shown<StudentHomePageBoard>().myTableView; },
         [this]() -> const Value& { return shown<StudentHomePageBoard>().arrayNotes(); },
         [this] { return shown<StudentHomePageBoard>().pageOffset(); },
         [this] { praiseFirstRow(*shown<StudentHomePageBoard>().myTableView, StudentHomePageBoard::kPraisePath); }},
        {"the feed", PublicInfoView::kListPath,
         [this] {
             signIn();
             // The first showing asks twice for the first page.
             reply(PublicInfoView::kListPath, ok(rowsFrom(1)));
             reply(PublicInfoView::kListPath, ok(rowsFrom(1)));
             startApp();
             MainBoard::sharedInstance()->selectIndexPage(3);
             settle(PublicInfoView::kListPath, 2);
         },
         [this]() -> TableView& { return *feed().myTableView(); },
         [this]() -> const Value& { return feed().arrayPublicMsg(); },
         [this] { return feed().pageOffset(); },
         [this] {
             feed().sendUISignal(PublicInfoView::COMMENT(), feed().arrayPublicMsg().at(0));
             refusedComment(feed().field(), feed(), PublicInfoView::SEND());
         }},
        {"one account's messages", PublicAccountInfoListBoard::kListPath,
         [this] {
             startSignedIn();
             reply(PublicAccountInfoListBoard::kListPath, ok(rowsFrom(1)));
             auto list = make<PublicAccountInfoListBoard>();
             list->setDictInfo(Value::dict({{"publicOrgId", 2}, {"publicOrgName", "摄影社"}}));
             push(list);
             settle(PublicAccountInfoListBoard::kListPath, 1);
         },
         [this]() -> TableView& { return *shown<PublicAccountInfoListBoard>().myTableView; },
         [this]() -> const Value& { return shown<PublicAccountInfoListBoard>().arrayMsgList(); },
         [this] { return shown<PublicAccountInfoListBoard>().pageOffset(); },
         [this] {
             auto& list = shown<PublicAccountInfoListBoard>();
             list.sendUISignal(PublicAccountInfoListBoard::COMMENT(), list.arrayMsgList().at(0));
             refusedComment(list.field(), *list.view(), PublicAccountInfoListBoard::SEND());
         }},
    };
    for (const PagedList& list : lists) {
        SCOPED_TRACE(list.name);
        ASSERT_NO_FATAL_FAILURE(list.open());
        // Waits until replies are handled and the first ten rows are in.
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled() && list.rows().count() == 10; }));
        // pagesAsked counts the first-page requests, two for the feed and one for the others, so
        // later counts are taken relative to it.
        const size_t pagesAsked = requestsTo(list.listPath).size();

        // Rows 11-20 are held; the drag must leave exactly one stalled request, whose pageOffset
        // is 10, the number of rows already shown.
        holdPage(list.listPath, ok(rowsFrom(11)));
        dragPastTheEnd(list.table());
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount(list.listPath) == 1; }))
            << "the first drag asks for the next page";
        EXPECT_EQ(fieldOf(requestsTo(list.listPath).back(), "pageOffset"), "10");

        // While that page is held the screen handles another reply; a second drag must then send
        // nothing, so the offset stays 10.
        ASSERT_NO_FATAL_FAILURE(list.otherReply());
        ASSERT_TRUE(pumpUntil([&] { return repliesHandled(); }));
        dragPastTheEnd(list.table());
        EXPECT_EQ(list.offset(), 10) << "a second drag asks for nothing";
        // Gives a wrongly sent second request time to arrive.
        pumpFor();

        // Releasing the stall lands rows 11-20 after 1-10, so the ids read 1 through 20 with none
        // skipped or repeated.
        sim().http().releaseStalls();
        ASSERT_TRUE(pumpUntil([&] { return sim().http().stalledCount() == 0 && repliesHandled(); }));
        std::vector<long long> ids;
        for (const Value& row : list.rows().elements()) ids.push_back(row["id"].toInt());
        EXPECT_EQ(ids, idRange(1, 20));

        // A short page of two rows, ids 21 and 22, is scripted; the third drag asks at offset 20.
        reply(list.listPath, ok(rowsFrom(21, 2)));
        dragPastTheEnd(list.table());
        EXPECT_EQ(list.offset(), 20);
        settle(list.listPath, pagesAsked + 2);
        pumpFor();
        // In all, two requests beyond the first page: one for each drag made with no page in
        // flight, none for the drag made while one was.
        EXPECT_EQ(requestsTo(list.listPath).size(), pagesAsked + 2) << "one request a drag, none for the second";
        EXPECT_EQ(fieldOf(requestsTo(list.listPath).back(), "pageOffset"), "20");
        restart();
    }
}

}  // namespace
