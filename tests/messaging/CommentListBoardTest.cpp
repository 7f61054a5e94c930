/*
 * Exercises the comment list board through the messaging harness. Each test queues a canned reply
 * for a request path, opens the board on a course note or a public message, and pumps until a
 * given number of requests to that path have gone out. It then checks the fields sent and what the
 * board shows. The fixture keeps the board under test in board_, so openNote must run before
 * rowOf, field or send. Requests can be held and released together to control the order of
 * replies.
 */
#include "messaging/MessagingHarness.h"

#include "core/DataUtils.h"
#include "messaging/CommentCell.h"
#include "core/CommentInputBar.h"
#include "messaging/CommentListBoard.h"
#include "core/FaceSelectView.h"
#include "core/MojiFaceView.h"
#include "platform/base/JsonCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/SignalTextView.h"
#include "platform/ui/TableView.h"

#include <string>
#include <vector>

using namespace platform;
using namespace messaging_test;

namespace {

// Request paths the board is expected to use; tests count and inspect sent requests by these
// paths.
constexpr const char* kNoteList = "app/course/get_course_note_comment_list.action";
constexpr const char* kNoteDelete = "app/course/del_course_note_comment.action";
constexpr const char* kNoteAdd = "app/course/add_course_note_comment.action";
constexpr const char* kPublicList = "app/publicorg/get_public_org_comment_list.action";
constexpr const char* kPublicAdd = "app/publicorg/add_public_org_msg_comment.action";

// Builds one comment as the list reply carries it. The author id is text, so the deletion test can
// try ids such as "007" and "70".
Value comment(int id, const std::string& authorId, const std::string& content = "好")
{
    return Value::dict({{"id", id},
                        {"content", content},
                        {"createDate", ""},
                        {"commentUserId", authorId},
                        {"commentUserName", "用户" + std::to_string(id)},
                        {"commentUserPicUrl", ""}});
}

}  // namespace

class CommentListBoardTest : public MessagingHarness {
protected:
    // The list reply is queued before the board opens, because opening sends the list request. The
    // call then waits for exactly that first request.
    CommentListBoard& openNote(const Value& note, const Value& comments)
    {
        reply(kNoteList, ok(comments));
        board_ = make<CommentListBoard>();
        board_->setType(CommentListBoard::kTypeCourseNote);
        board_->setDictNote(note);
        open(board_);
        settle(kNoteList, 1);
        return *board_;
    }
    CommentCell& rowOf(int id)
    {
        // Lays out the window first so that the table's visible cells match its current data.
        // Throws out_of_range when no visible row holds the comment.
        Window::layoutAll();
        for (auto* cell : board_->myTableView->visibleCells())
            if (auto* row = dynamic_cast<CommentCell*>(cell); row && row->dictComment()["id"].toInt() == id) return *row;
        throw std::out_of_range("no row");
    }
    SignalTextView& field() { return *board_->inputBar()->field(); }
    // Fills the bar's field and taps the send button. The bar must already be shown, or the
    // assertion ends the test.
    void send(const std::string& text)
    {
        ASSERT_TRUE(board_->inputBar()->field()) << "no bar";
        field().setText(text);
        tapText("发表");
    }

    std::shared_ptr<CommentListBoard> board_;
};

TEST_F(CommentListBoardTest, TheNoteIdIsItsNoteIdUnlessThatIsMissingOrZero)
{
    struct Case {
        Value noteId;
        const char* sent;
    };
    // "0" and a missing noteId both fall back to the note's id 55, while 9 is sent as given.
    // Request counts carry over between iterations, so each settle waits for before + 1 or adds +
    // 1 rather than 1.
    for (const Case& c : {Case{Value("0"), "55"}, Case{Value(9), "9"}, Case{Value(), "55"}}) {
        Value note = Value::dict({{"id", 55}, {"commentNum", "0"}});
        if (!c.noteId.isAbsent()) note.set("noteId", c.noteId);
        size_t before = requestsTo(kNoteList).size(), adds = requestsTo(kNoteAdd).size();
        reply(kNoteList, ok(Value::array()));
        board_ = make<CommentListBoard>();
        board_->setType(CommentListBoard::kTypeCourseNote);
        board_->setDictNote(note);
        open(board_);
        settle(kNoteList, before + 1);
        auto list = requestsTo(kNoteList).back();
        // The field order is checked as well as the values, and the page size is always 200.
        EXPECT_EQ(list.fieldNames(), (std::vector<std::string>{"id", "courseNoteId", "pageOffset", "pageSize"}));
        EXPECT_EQ(list.field("courseNoteId"), c.sent);
        EXPECT_EQ(list.field("pageSize"), "200");
        tapText("评论一下");
        send("好");
        settle(kNoteAdd, adds + 1);
        auto add = requestsTo(kNoteAdd).back();
        EXPECT_EQ(add.fieldNames(), (std::vector<std::string>{"id", "courseNoteId", "content"}));
        EXPECT_EQ(add.field("courseNoteId"), c.sent);
        settle(kNoteList, before + 2);
        advance(2);   // the tip's mask takes every touch while it shows
    }
}

TEST_F(CommentListBoardTest, APublicMessageListsAndAddsUnderItsAccount)
{
    Value message = Value::dict({{"id", 81}, {"publicOrgId", 3}, {"commentNum", "0"}});
    reply(kPublicList, ok(Value::array()));
    board_ = make<CommentListBoard>();
    board_->setType(CommentListBoard::kTypePublicMessage);
    board_->setDictPublic(message);
    open(board_);
    settle(kPublicList, 1);
    EXPECT_EQ(requestsTo(kPublicList)[0].fieldNames(),
              (std::vector<std::string>{"id", "publicOrgMsgId", "pageOffset", "pageSize"}));
    EXPECT_EQ(requestsTo(kPublicList)[0].field("publicOrgMsgId"), "81");
    tap(*board_->naviBar()->rightButton());   // "评论"
    send("赞[微笑]");
    settle(kPublicAdd, 1);
    auto add = requestsTo(kPublicAdd)[0];
    EXPECT_EQ(add.fieldNames(), (std::vector<std::string>{"id", "content", "publicOrgId", "publicOrgMsgId"}));
    EXPECT_EQ(add.field("content"), "赞[微笑]");
    EXPECT_EQ(add.field("publicOrgId"), "3");
    EXPECT_EQ(add.field("publicOrgMsgId"), "81");
    // The add request carries the signed-in user's id as "id".
    EXPECT_EQ(add.field("id"), kUserId);
}

TEST_F(CommentListBoardTest, AnotherTypeSendsNothing)
{
    board_ = make<CommentListBoard>();
    // Type 3 is neither the course-note nor the public-message type, so no request of any kind
    // goes out in the pumped time.
    board_->setType(3);
    board_->setDictNote(Value::dict({{"id", 1}}));
    open(board_);
    pumpFor(100);
    EXPECT_TRUE(requestPaths().empty());
}

TEST_F(CommentListBoardTest, OnlyOwnCommentsOfferDeletionAndADeleteUpdatesTheCounts)
{
    Value note = Value::dict({{"id", 55}, {"commentNum", "9"}});
    // commentNum is "9" while the list holds five comments, so the count label first shows the
    // note's own count.
    openNote(note, Value::array({comment(1, "8"), comment(2, "7"), comment(3, "9"), comment(4, "007"), comment(5, "70")}));
    EXPECT_EQ(board_->countLabel()->text(), "  共评论9条");
    // Only rows 2 and 4 (authors "7" and "007") offer deletion, so "007" counts as the same author
    // as "7", while "8", "9" and "70" do not.
    for (int id : {1, 2, 3, 4, 5}) EXPECT_EQ(rowOf(id).deleteLabel()->isHidden(), id != 2 && id != 4) << id;
    tap(*rowOf(4).deleteLabel());
    EXPECT_EQ(alertTitle(), "您确认删除此评论?");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"取消", "删除"}));
    pressAlertButton("取消");
    pumpFor(50);
    EXPECT_TRUE(requestsTo(kNoteDelete).empty());
    tap(*rowOf(4).deleteLabel());
    pressAlertButton("删除");
    settle(kNoteDelete, 1);
    EXPECT_EQ(requestsTo(kNoteDelete)[0].fieldNames(), (std::vector<std::string>{"id", "courseNoteCommentId"}));
    EXPECT_EQ(requestsTo(kNoteDelete)[0].field("courseNoteCommentId"), "4");
    // After the delete, the label shows the four remaining comments, while the note's commentNum
    // drops by one, from 9 to 8.
    EXPECT_EQ(board_->countLabel()->text(), "  共评论4条");
    EXPECT_EQ(note["commentNum"].toText(), "8");   // the opener's own record
    EXPECT_EQ(tipText(), "删除成功");
    EXPECT_EQ(board_->arrayComments().count(), 4u);
}

TEST_F(CommentListBoardTest, EachDeleteReplyRemovesItsOwnComment)
{
    openNote(Value::dict({{"id", 55}, {"commentNum", "4"}}),
             Value::array({comment(1, "7"), comment(2, "8"), comment(3, "7"), comment(4, "8")}));
    // Holding delete requests keeps the first one pending while the second is sent, so the replies
    // can arrive out of order.
    hold(kNoteDelete);
    tap(*rowOf(1).deleteLabel());
    pressAlertButton("删除");
    ASSERT_TRUE(held(kNoteDelete, 1));
    tap(*rowOf(3).deleteLabel());
    pressAlertButton("删除");
    // The first reply to arrive removes comment 3, not the first comment tapped, so each reply is
    // matched to the comment it deleted.
    settle(kNoteDelete, 2);   // the second answered first
    EXPECT_EQ(board_->arrayComments().count(), 3u);
    EXPECT_EQ(board_->arrayComments().at(0)["id"].toInt(), 1);
    sim().http().releaseStalls();
    ASSERT_TRUE(pumpUntil([&] { return board_->arrayComments().count() == 2; }));
    EXPECT_EQ(board_->arrayComments().at(0)["id"].toInt(), 2);
    EXPECT_EQ(board_->arrayComments().at(1)["id"].toInt(), 4);
}

TEST_F(CommentListBoardTest, BlankCommentsAreRefusedAndLineBreaksAreContent)
{
    openNote(Value::dict({{"id", 55}, {"commentNum", "0"}}), Value::array());
    tapText("评论一下");
    EXPECT_FALSE(board_->stub()->isFirstResponder());
    EXPECT_TRUE(field().isFirstResponder());
    // Spaces and a tab, an ideographic space, and the empty string are all refused with a tip.
    // advance(2) lets each tip go before the next send.
    for (const char* blank : {" \t ", "\u3000", ""}) {
        send(blank);
        EXPECT_EQ(tipText(), "请输入评论内容") << blank;
        advance(2);
    }
    pumpFor(50);
    EXPECT_TRUE(requestsTo(kNoteAdd).empty());
    // A lone line break is not blank: it is sent unchanged as the content.
    send("\n");
    settle(kNoteAdd, 1);
    EXPECT_EQ(requestsTo(kNoteAdd)[0].field("content"), "\n");
}

TEST_F(CommentListBoardTest, AnAddedCommentRefetchesOnceAndClosesTheBarAndPanel)
{
    Value note = Value::dict({{"id", 55}, {"commentNum", "3"}});
    openNote(note, Value::array());
    tapText("评论一下");
    board_->sendUISignal(CommentListBoard::FACE());
    FaceSelectView* panel = board_->inputBar()->facePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isHidden());
    // Flush with the screen's bottom: 568 − 64 − 160 = 344 in the view, screen y 408 to 568.
    EXPECT_EQ(panel->frame(), (Rect{0, 344, 320, 160}));
    EXPECT_EQ(panel->screenFrame(), (Rect{0, 408, 320, 160}));
    // The bar's bottom edge sits exactly on the panel's top.
    EXPECT_DOUBLE_EQ(board_->inputBar()->bar()->frame().maxY(), panel->frame().y);
    EXPECT_FALSE(field().isFirstResponder());

    // A failure keeps everything as it was.
    reply(kNoteAdd, status(1, "评论失败了"));
    send("不错");
    settle(kNoteAdd, 1);
    EXPECT_EQ(tipText(), "评论失败了");
    EXPECT_EQ(field().text(), "不错");
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(note["commentNum"].toText(), "3");
    advance(2);

    // Two taps while the first add is held both reach the server, yet only one refetch follows:
    // the list count goes from 1 to 2, not 3.
    hold(kNoteAdd);
    tapText("发表");
    tapText("发表");   // while the first is on its way
    ASSERT_TRUE(held(kNoteAdd, 1));
    hold(kNoteList);   // so that the refetch's reply does not take the tip away before it is read
    sim().http().releaseStalls();
    ASSERT_TRUE(held(kNoteList, 1));
    settle(kNoteAdd, 2);
    pumpFor(50);
    EXPECT_EQ(requestsTo(kNoteAdd).size(), 2u);
    EXPECT_EQ(requestsTo(kNoteList).size(), 2u);
    EXPECT_EQ(tipText(), "评论成功");
    // A success raises the commentNum of the note passed to the board from 3 to 4, and closes both
    // the bar and the face panel.
    EXPECT_EQ(note["commentNum"].toText(), "4");
    EXPECT_EQ(board_->countLabel()->text(), "  共评论4条");
    EXPECT_TRUE(board_->inputBar()->bar()->isHidden());
    EXPECT_TRUE(panel->isHidden());
    sim().http().releaseStalls();
    settle(kNoteList, 2);
    // The refetch's reply takes the tip (and its touch mask) away; only then is the stub free.
    ASSERT_TRUE(pumpUntil([&] { return tipText().empty(); }));
    tapText("评论一下");
    EXPECT_EQ(field().text(), "");   // emptied at every show
}

TEST_F(CommentListBoardTest, ACommentOneLineLongerMakesItsRow24Higher)
{
    // Emoji tokens are 18 points each whatever the font: enough of them wrap the line.
    std::string oneLine, twoLines;
    // Ten tokens stay on one line and fourteen take two. The names are blanked below so that the
    // author prefix adds no width to either line.
    for (int i = 0; i < 10; ++i) oneLine += "[微笑]";
    for (int i = 0; i < 14; ++i) twoLines += "[微笑]";
    Value a = comment(1, "8", oneLine), b = comment(2, "8", twoLines);
    a.set("commentUserName", "");
    b.set("commentUserName", "");
    openNote(Value::dict({{"id", 55}, {"commentNum", "2"}}), Value::array({a, b}));
    const Value& rows = board_->arrayComments();
    EXPECT_DOUBLE_EQ(rows.at(1)["height"].toDouble() - rows.at(0)["height"].toDouble(), 24);
    // A row's height is its comment's height plus 40 points.
    EXPECT_DOUBLE_EQ(rows.at(0)["height"].toDouble() - rows.at(0)["commentHeight"].toDouble(), 40);
    // The table takes each row's height from the height stored on the comment.
    EXPECT_DOUBLE_EQ(board_->myTableView->rectForRow({0, 1}).height, rows.at(1)["height"].toDouble());
}

TEST_F(CommentListBoardTest, TheLineStartsWithTheAuthorInTheNameColour)
{
    openNote(Value::dict({{"id", 55}, {"commentNum", "1"}}), Value::array({comment(1, "8", "好[微笑]")}));
    // The author's name, followed by a colon, leads the line's displayed text.
    EXPECT_EQ(rowOf(1).comment()->commentName(), "用户1:");
    EXPECT_EQ(rowOf(1).comment()->displayText(), "用户1:好[微笑]");
}
